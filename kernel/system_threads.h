// SPDX-License-Identifier: MIT
// What the kernel keeps per thread, and the lock of its tables shared by
// all threads, one implementation per system: posix_threads.cpp (thread_local,
// a pthread mutex) and win32_threads.cpp (TLS slots, an SRWLOCK). Internal
// to the kernel library.
#ifndef KERNEL_SYSTEM_THREADS_H
#define KERNEL_SYSTEM_THREADS_H

#include <stdint.h>

namespace kernel {

// The write buffer size the calling thread asked for; 0 until it asks.
uint32_t threadBufferSize();
void setThreadBufferSize(uint32_t size);

// The first write failure the calling thread has not yet been told of.
struct WriteFailure {
    bool failed;
    int32_t error; // an errno value; 0 when !failed
};
WriteFailure threadWriteFailure();
void setThreadWriteFailure(WriteFailure failure);

// The lock of the palette table. Not recursive; held for a table lookup
// only, never across a call out of the kernel.
void lockTables();
void unlockTables();

} // namespace kernel

#endif
