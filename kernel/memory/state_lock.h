// SPDX-License-Identifier: MIT
// The lock of the memory kernel's state, held for each call into it. One
// file per kind of system: threaded_state_lock.cpp, a std::mutex, where
// tests may call the kernel from several threads; wasi_state_lock.cpp,
// nothing, on WASI, whose programs have one thread and whose C++ library
// has no std::mutex.
#ifndef KERNEL_MEMORY_STATE_LOCK_H
#define KERNEL_MEMORY_STATE_LOCK_H

namespace memkernel {

void lockState();
void unlockState();

// Holds the lock for its scope.
class StateGuard {
  public:
    StateGuard();
    ~StateGuard();
    StateGuard(const StateGuard &) = delete;
    StateGuard &operator=(const StateGuard &) = delete;
};

} // namespace memkernel

#endif
