// SPDX-License-Identifier: MIT
// Per-thread values and the tables' lock on POSIX: thread_local variables
// and a pthread mutex.
#include <pthread.h>

#include "kernel/system_threads.h"

namespace {

// Plain data with constant initial values: no constructor runs per thread.
thread_local uint32_t bufferSizeForNewHandles = 0;
thread_local kernel::WriteFailure firstFailure = {false, 0};

// Constant-initialised: nothing runs before the first call, and no guard.
pthread_mutex_t tablesLock = PTHREAD_MUTEX_INITIALIZER;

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

void lockTables()
{
    pthread_mutex_lock(&tablesLock);
}

void unlockTables()
{
    pthread_mutex_unlock(&tablesLock);
}

} // namespace kernel
