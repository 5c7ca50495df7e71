// SPDX-License-Identifier: MIT
// An in-memory host kernel for tests: files are byte strings, every service
// call is counted, and the k-th call of any service can be made to fail.
// Link the module's core against it instead of the POSIX kernel.
#ifndef MEMORY_KERNEL_H
#define MEMORY_KERNEL_H

#include <stdint.h>

#include <string>
#include <vector>

#include "host/host_kernel.h"

namespace memkernel {

enum class Service { open, close, read, seek, write, alloc, free, palette, count };

// One hostRead or hostSeek call: the handle, the arguments (a read's count
// and 0, or a seek's offset and origin) and the result.
struct FileCall {
    Service service;
    int32_t handle;
    int64_t first;
    int32_t second;
    int32_t result;
    bool operator==(const FileCall &) const = default;
};

struct Stats {
    int calls[static_cast<int>(Service::count)] = {};
    int openHandles = 0;                        // opened and not yet closed
    int liveAllocations = 0;                    // hostAlloc results not yet freed
    int badFrees = 0;                           // hostFree of a pointer that is not live
    int badHandles = 0;                         // calls on a handle that is not open
    std::vector<std::vector<uint8_t>> palettes; // entries of each hostCreatePalette
    std::vector<uint32_t> writeCounts;          // the count asked of each hostWrite, in order
    std::vector<FileCall> fileCalls;            // every hostRead and hostSeek, in order
};

// Forgets every file, counter and planned fault.
void reset();

void putFile(const std::string &path, const std::string &bytes);
bool hasFile(const std::string &path);
std::string fileContents(const std::string &path);

// The k-th call (1-based, counted from the last reset) of the service
// fails: hostOpen -1, hostRead -1, hostSeek -1, hostAlloc null, hostWrite
// writes half the bytes (rounded down) and reports that. 0 plans no fault.
void failCall(Service service, int k);
// Whether a planned fault has been reached.
bool faultReached();

// Every hostRead returns at most this many bytes (0: no limit).
void limitReads(uint32_t maxBytes);

const Stats &stats();
int calls(Service service);

// The position of an open handle, or -1.
int64_t position(int32_t handle);

} // namespace memkernel

#endif
