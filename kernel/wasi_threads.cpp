// SPDX-License-Identifier: MIT
// Per-thread values and the tables' lock on WASI, whose programs have one
// thread: plain variables, and a lock with nothing to wait for.
#include "kernel/system_threads.h"

namespace {

uint32_t bufferSizeForNewHandles = 0;
kernel::WriteFailure firstFailure = {false, 0};

} // namespace

namespace kernel {

uint32_t threadBufferSize()
{
    return bufferSizeForNewHandles;
}

void setThreadBufferSize(uint32_t size)
{
    bufferSizeForNewHandles = size;
}

WriteFailure threadWriteFailure()
{
    return firstFailure;
}

void setThreadWriteFailure(WriteFailure failure)
{
    firstFailure = failure;
}

void lockTables() {}

void unlockTables() {}

} // namespace kernel
