// SPDX-License-Identifier: MIT
// The eight host services over files held in memory, for programs that run
// the module's objects on no real files: link them against this instead of
// the host kernel library. Files are bytes by path. Every service call is
// counted, and the k-th call of any service can be made to fail (the tests,
// the fuzz targets); a file can be filled and read in place, without a
// copy (the WebAssembly reactor, on tens of megabytes of text).
#ifndef KERNEL_MEMORY_MEMORY_KERNEL_H
#define KERNEL_MEMORY_MEMORY_KERNEL_H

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
    // Under Watch::everything only:
    std::vector<uint32_t> writeCounts; // the count asked of each hostWrite, in order
    std::vector<FileCall> fileCalls;   // every hostRead and hostSeek, in order
};

// What the kernel does beyond the services themselves.
enum class Watch {
    // Stats in full, and hostAlloc's memory filled with 0xA5, so that stale
    // contents are not mistaken for cleared memory.
    everything,
    // The counters and palettes alone: nothing that costs with each read,
    // seek, write or allocated byte: tens of megabytes of text take
    // hundreds of thousands of reads and seeks.
    counts,
};

// Forgets every file, counter and planned fault, freeing the memory they
// held, and watches the calls from then on as asked. Until the first reset
// the kernel watches everything.
void reset(Watch watch = Watch::everything);

void putFile(const std::string &path, const std::string &bytes);
bool hasFile(const std::string &path);
std::string fileContents(const std::string &path);

// Makes the file at path exactly size bytes, their contents undefined, and
// gives them for the caller to fill; not null for no bytes either. Null
// when memory is short, the file then empty.
uint8_t *reserveFile(const std::string &path, uint32_t size);
// Makes the file at path empty with room for at least size bytes, so that
// a writer of about that much does not copy it as it grows; false when
// memory is short.
bool reserveRoom(const std::string &path, uint32_t size);
// The bytes of the file at path, valid until the file next changes; null
// and 0 when there is no such file.
const uint8_t *fileBytes(const std::string &path);
uint32_t fileSize(const std::string &path);
// Puts count bytes into the file at path at offset at (at most its size),
// the bytes after it moved along; false when there is no such file, memory
// is short or the file would pass 2^31 - 1 bytes, the file then unchanged.
bool insertBytes(const std::string &path, uint32_t at, const uint8_t *bytes, uint32_t count);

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
