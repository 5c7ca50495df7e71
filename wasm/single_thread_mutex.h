// SPDX-License-Identifier: MIT
// std::mutex and std::lock_guard for the test support code on WASI, whose
// C++ library is built without threads and so declares neither. A program
// there has one thread: locking has nothing to wait for. Included ahead of
// every source of the tests' memory kernel (tests/CMakeLists.txt), never
// in the module or the package.
#ifndef WASM_SINGLE_THREAD_MUTEX_H
#define WASM_SINGLE_THREAD_MUTEX_H

#include <mutex>

#if defined(_LIBCPP_HAS_NO_THREADS)
namespace std {

class mutex {
  public:
    constexpr mutex() noexcept = default;
    mutex(const mutex &) = delete;
    mutex &operator=(const mutex &) = delete;
    void lock() {}
    void unlock() {}
    bool try_lock()
    {
        return true;
    }
};

template <class Mutex> class lock_guard {
  public:
    explicit lock_guard(Mutex &m) : m_(m)
    {
        m_.lock();
    }
    ~lock_guard()
    {
        m_.unlock();
    }
    lock_guard(const lock_guard &) = delete;
    lock_guard &operator=(const lock_guard &) = delete;

  private:
    Mutex &m_;
};

} // namespace std
#endif

#endif
