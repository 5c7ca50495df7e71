// SPDX-License-Identifier: MIT
// One thread: nothing to wait for.
#include "kernel/memory/state_lock.h"

namespace memkernel {

void lockState() {}

void unlockState() {}

StateGuard::StateGuard()
{
    lockState();
}

StateGuard::~StateGuard()
{
    unlockState();
}

} // namespace memkernel
