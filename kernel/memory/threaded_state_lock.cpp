// SPDX-License-Identifier: MIT
#include "kernel/memory/state_lock.h"

#include <mutex>

namespace memkernel {
namespace {

std::mutex &stateMutex()
{
    // Local to the function, so the lock works even while other files' statics are being
    // constructed.
    static std::mutex instance;
    return instance;
}

} // namespace

// Not recursive: a thread holding the lock, or a StateGuard, must not call this again.
void lockState()
{
    stateMutex().lock();
}

void unlockState()
{
    stateMutex().unlock();
}

StateGuard::StateGuard()
{
    lockState();
}

StateGuard::~StateGuard()
{
    unlockState();
}

} // namespace memkernel
