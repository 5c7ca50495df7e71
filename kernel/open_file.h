// SPDX-License-Identifier: MIT
// The record the kernel keeps for each seekable file it opened, and the
// table that finds it by handle number. Internal to the kernel library.
//
// A record holds the file position once the first call on the handle has
// taken it, a read window over the file, the end of file once a read met it,
// and, when the host asked for buffering, the writes not yet sent. While the
// record has its position the descriptor's own offset means nothing: reads
// and writes go to the system at the position (system_files.h).
//
// Records of different handles share nothing but the table, whose slots
// are atomic, so different handles may be used from different threads at
// once. One handle is used by one thread at a time, as the module does.
#ifndef KERNEL_OPEN_FILE_H
#define KERNEL_OPEN_FILE_H

#include <stddef.h>
#include <stdint.h>

namespace kernel {

// Positions the services report fit their 32-bit result.
constexpr int64_t kMaxPosition = INT32_MAX;
constexpr uint32_t kWindowSize = 64 * 1024;
// windowStart while the window holds nothing: after every position, so that
// no position is ever inside the window.
constexpr int64_t kNoWindow = INT64_MAX;
// knownEnd until a read has met the end of file.
constexpr int64_t kEndUnknown = INT64_MAX;

struct OpenFile {
    // The position (valid once started) and the window the usual read is
    // served from: windowLength bytes of the file from offset windowStart.
    int64_t position;
    int64_t windowStart;
    uint64_t windowLength;
    unsigned char *window; // kWindowSize bytes, made at the first refill
    // Started, and no writes waiting: hostSeek needs no other look.
    bool ready;
    // The position has been taken from the descriptor, or set by a seek from
    // the start before any other call.
    bool started;
    // A write was made through the handle: a failing close() loses it.
    bool written;
    int64_t knownEnd; // where a short read found the end of file

    // Write buffering, fixed when the handle was opened: writeLength bytes
    // that belong in the file from writeStart wait in writeBuffer, which holds
    // writeCapacity. While any wait, position is writeStart + writeLength and
    // the window is empty.
    uint32_t writeCapacity; // 0: every write goes to the system at once
    uint32_t writeLength;
    int64_t writeStart;
    unsigned char *writeBuffer; // made at the first buffered write
};

// Handles below kTrackedHandles may have a record; any other handle works
// unbuffered. One flat table makes finding a record a single load; its
// pages that no handle number reaches are never touched and cost no
// memory.
constexpr uint32_t kTrackedHandles = 1u << 20;
extern OpenFile *openFiles[kTrackedHandles];

inline OpenFile *recordOf(int32_t handle)
{
    // Unsigned, so that one comparison also turns away negative handles.
    const uint32_t index = static_cast<uint32_t>(handle);
    return index < kTrackedHandles ? __atomic_load_n(&openFiles[index], __ATOMIC_ACQUIRE) : nullptr;
}

// Gives a handle just opened a fresh record, with writeCapacity bytes of
// write buffer (0: none). Without one (no memory, a handle out of range)
// the handle simply works unbuffered.
void track(int32_t handle, uint32_t writeCapacity);

// Takes the handle's record out of the table and returns it (null when it
// had none); the caller finishes with it and frees it with freeRecord.
OpenFile *untrack(int32_t handle);
void freeRecord(OpenFile *file);

// Write failures the host learns of through hostTakeWriteFailure, and the
// buffer size the calling thread asked for (write_buffering.cpp).
void noteWriteFailure(int error);
uint32_t threadWriteBufferSize();

// Writes size bytes at file offset at, retrying after signals and partial
// writes; returns how many reached the file and, when short, sets *error.
size_t writeAllAt(int32_t handle, const unsigned char *bytes, size_t size, int64_t at, int *error);

// Sends the waiting writes. On failure the failure is noted, the bytes that
// did not reach the file are dropped and the position is left at the end of
// those that did. Either way nothing waits afterwards.
bool flushWrites(int32_t handle, OpenFile *file);

// hostWrite on a handle whose record has a write buffer and its position.
int32_t bufferedWrite(int32_t handle, OpenFile *file, const unsigned char *bytes, size_t size);

} // namespace kernel

#endif
