// SPDX-License-Identifier: MIT
#include "kernel/memory/memory_kernel.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <map>

#include "kernel/host_palettes.h"
#include "kernel/memory/state_lock.h"

namespace memkernel {
namespace {

// A file's bytes, in memory of the C library's, so that a shortage is a
// null to report rather than an exception (WASI has none). Sizes and
// positions stay below 2^31, as the services' results are signed 32-bit.
struct Bytes {
    uint8_t *data = nullptr;
    // Never more than capacity. The bytes from size up to capacity are allocated but hold nothing
    // defined, so whatever extends the file must fill them first.
    uint32_t size = 0;
    uint32_t capacity = 0;

    // Copying is off because the destructor frees data: two copies would free one block twice. The
    // map builds each Bytes in place in its node instead.
    Bytes() = default;
    Bytes(const Bytes &) = delete;
    Bytes &operator=(const Bytes &) = delete;
    ~Bytes()
    {
        free(data);
    }
};

constexpr uint32_t kLargestFile = INT32_MAX;

// Room for capacity bytes; the contents kept when keep, else undefined.
bool reserve(Bytes &bytes, uint32_t capacity, bool keep)
{
    if (capacity <= bytes.capacity)
        return true;
    // Freed first when the contents are not wanted, so that realloc starts from null and copies
    // nothing, and the old and new blocks are never held together. If the allocation then fails
    // the old bytes are gone, so callers set size to 0 beforehand.
    if (!keep) {
        free(bytes.data);
        bytes.data = nullptr;
        bytes.capacity = 0;
    }
    void *grown = realloc(bytes.data, capacity);
    // A failed realloc leaves the old block as it was, so with keep the file is still whole and
    // the caller may try again with less.
    if (grown == nullptr)
        return false;
    bytes.data = static_cast<uint8_t *>(grown);
    bytes.capacity = capacity;
    return true;
}

// 16 bytes: a handle's entry is found with a shift.
struct OpenFile {
    // May lie past the end of the file: a seek there is allowed, and another open handle may have
    // truncated the file since.
    int64_t position = 0;
    Bytes *bytes = nullptr; // a node of State::files, which stays put; null once closed
};

// Handles point into files, so an entry of files must not be erased while a handle still refers to
// it; reset clears both together.
struct State {
    std::map<std::string, Bytes> files;
    // A handle is an index into this vector. Entries stay after a close, with bytes null, so a
    // number is not handed out again before the next reset and a late use of it is noticed.
    std::vector<OpenFile> handles;
    // hostAlloc's results not yet freed: a handful at a time, searched from
    // the newest; a vector makes no allocation of its own for each.
    std::vector<void *> live;
    Stats stats;
    Watch watch = Watch::everything;
    // Service::count stands for no planned failure, as no call is counted under it.
    Service faultService = Service::count;
    int faultCall = 0;
    bool faultReached = false;
    uint32_t readLimit = 0;
};

State &state()
{
    static State instance;
    return instance;
}

// Counts the call; true when this is the call planned to fail.
bool countAndCheck(State &s, Service service)
{
    // The number is of calls since the last reset, starting at 1. The match is on equality, so one
    // call fails and the ones after it work again.
    const int n = ++s.stats.calls[static_cast<int>(service)];
    if (s.faultService == service && s.faultCall == n) {
        s.faultReached = true;
        return true;
    }
    return false;
}

// Takes no guard: the caller holds it. A negative, unknown or closed handle gives null and is
// counted in badHandles. The pointer goes stale once an open grows the vector.
OpenFile *lookup(State &s, int32_t handle)
{
    if (handle < 0 || static_cast<size_t>(handle) >= s.handles.size() || s.handles[handle].bytes == nullptr) {
        ++s.stats.badHandles;
        return nullptr;
    }
    return &s.handles[handle];
}

Bytes *find(State &s, const std::string &path)
{
    auto it = s.files.find(path);
    return it == s.files.end() ? nullptr : &it->second;
}

// The log of Watch::everything, out of line: the services' common path,
// which the reactor takes hundreds of thousands of times for one large
// file, stays short.
[[gnu::noinline]] void logFileCall(State &s, Service service, int32_t handle, int64_t first, int32_t second,
                                   int32_t result)
{
    s.stats.fileCalls.push_back({service, handle, first, second, result});
}

[[gnu::noinline]] void logWrite(State &s, uint32_t count)
{
    s.stats.writeCounts.push_back(count);
}

int32_t readLocked(State &s, int32_t handle, void *buffer, uint32_t count)
{
    // A planned failure comes before the handle is looked at, so it moves no position and adds
    // nothing to badHandles.
    if (countAndCheck(s, Service::read))
        return -1;
    OpenFile *file = lookup(s, handle);
    if (file == nullptr || buffer == nullptr)
        return -1;
    const Bytes &bytes = *file->bytes;
    // Tested before the subtraction below, which would wrap for a position past the end.
    if (file->position >= bytes.size)
        return 0;
    uint32_t n = bytes.size - static_cast<uint32_t>(file->position);
    if (n > count)
        n = count;
    // Makes reads short before the end of the file. With 10 bytes, position 2 and count 6, n is 6;
    // a limit of 4 makes it 4, and the next read goes on from position 6.
    if (s.readLimit != 0 && n > s.readLimit)
        n = s.readLimit;
    memcpy(buffer, bytes.data + file->position, n);
    file->position += n;
    return static_cast<int32_t>(n);
}

int32_t seekLocked(State &s, int32_t handle, int32_t offset, int32_t origin)
{
    if (countAndCheck(s, Service::seek))
        return -1;
    OpenFile *file = lookup(s, handle);
    if (file == nullptr)
        return -1;
    // 64 bits wide, so that position plus offset cannot overflow before the range check below.
    int64_t target;
    if (origin == HOST_SEEK_SET)
        target = offset;
    else if (origin == HOST_SEEK_CUR)
        target = file->position + offset;
    else
        return -1;
    // Past the end is allowed, as on a file: reads there find nothing, and
    // a write there leaves zero bytes before it.
    if (target < 0 || target > INT32_MAX)
        return -1;
    file->position = target;
    return static_cast<int32_t>(target);
}

} // namespace

// Frees what hostAlloc gave out and was not freed, so pointers from before must not be used or
// freed afterwards. Handles start again at 0, so an old handle may come to name a new file.
void reset(Watch watch)
{
    State &s = state();
    const StateGuard guard;
    s.files.clear();
    s.handles.clear();
    for (void *p : s.live)
        free(p);
    s.live.clear();
    s.stats = Stats{};
    s.watch = watch;
    s.faultService = Service::count;
    s.faultCall = 0;
    s.faultReached = false;
    s.readLimit = 0;
}

// Replaces the contents in the same map node, so a handle already open on the path reads the new
// bytes, from the position it had.
void putFile(const std::string &path, const std::string &bytes)
{
    State &s = state();
    const StateGuard guard;
    Bytes &file = s.files[path];
    file.size = 0;
    if (bytes.size() > kLargestFile ||
        !reserve(file, bytes.empty() ? 1 : static_cast<uint32_t>(bytes.size()), false)) {
        // The caller's own file: nothing to go on with.
        fprintf(stderr, "memkernel: no room for the %zu bytes of %s\n", bytes.size(), path.c_str());
        abort();
    }
    memcpy(file.data, bytes.data(), bytes.size());
    file.size = static_cast<uint32_t>(bytes.size());
}

bool hasFile(const std::string &path)
{
    State &s = state();
    const StateGuard guard;
    return find(s, path) != nullptr;
}

std::string fileContents(const std::string &path)
{
    State &s = state();
    const StateGuard guard;
    const Bytes *file = find(s, path);
    return file == nullptr || file->size == 0
               ? std::string()
               : std::string(reinterpret_cast<const char *>(file->data), file->size);
}

// The caller fills the returned bytes itself; until then they are undefined, though the file
// already has its full size. The pointer holds until the file's storage grows or reset runs. On
// failure the file exists, but empty.
uint8_t *reserveFile(const std::string &path, uint32_t size)
{
    State &s = state();
    const StateGuard guard;
    Bytes &file = s.files[path];
    file.size = 0;
    if (size > kLargestFile || !reserve(file, size == 0 ? 1 : size, false))
        return nullptr;
    file.size = size;
    return file.data;
}

// Leaves the file empty but with capacity. A later hostOpen for writing keeps that room, so writes
// that end within size bytes need no reallocation.
bool reserveRoom(const std::string &path, uint32_t size)
{
    State &s = state();
    const StateGuard guard;
    Bytes &file = s.files[path];
    file.size = 0;
    return reserve(file, size, false);
}

// Null means that there is no such file, which an empty one is not. The pointer goes stale when
// the file's storage grows or at a reset.
const uint8_t *fileBytes(const std::string &path)
{
    // An empty file that never held bytes still has somewhere to point.
    static const uint8_t kNoBytes[1] = {};
    State &s = state();
    const StateGuard guard;
    const Bytes *file = find(s, path);
    if (file == nullptr)
        return nullptr;
    return file->data != nullptr ? file->data : kNoBytes;
}

uint32_t fileSize(const std::string &path)
{
    State &s = state();
    const StateGuard guard;
    const Bytes *file = find(s, path);
    return file == nullptr ? 0 : file->size;
}

// Positions of open handles stay as they are, so one beyond the insertion then points at earlier
// content. The source must not lie in the file itself, whose storage may move when it grows.
bool insertBytes(const std::string &path, uint32_t at, const uint8_t *bytes, uint32_t count)
{
    State &s = state();
    const StateGuard guard;
    Bytes *file = find(s, path);
    // Compared by subtraction, as size plus count could wrap in 32 bits; size is never above
    // kLargestFile, so the difference cannot.
    if (file == nullptr || at > file->size || count > kLargestFile - file->size)
        return false;
    if (count == 0)
        return true;
    if (!reserve(*file, file->size + count, true))
        return false;
    // The tail moves before the gap is filled, and the ranges may overlap. Inserting XY at 1 in
    // abcd moves bcd from 1 to 3, then writes XY at 1: aXYbcd.
    memmove(file->data + at + count, file->data + at, file->size - at);
    memcpy(file->data + at, bytes, count);
    file->size += count;
    return true;
}

// The number k counts from the last reset, not from here: after 3 reads, k = 5 fails the second
// read from now, and k = 2 is never reached. A k of 0 or less cancels the plan.
void failCall(Service service, int k)
{
    State &s = state();
    const StateGuard guard;
    s.faultService = k > 0 ? service : Service::count;
    s.faultCall = k;
    s.faultReached = false;
}

bool faultReached()
{
    State &s = state();
    const StateGuard guard;
    return s.faultReached;
}

// Applies to every handle until changed; 0 lifts the limit.
void limitReads(uint32_t maxBytes)
{
    State &s = state();
    const StateGuard guard;
    s.readLimit = maxBytes;
}

const Stats &stats()
{
    return state().stats;
}

int calls(Service service)
{
    State &s = state();
    const StateGuard guard;
    return s.stats.calls[static_cast<int>(service)];
}

// Looks at the handle without lookup, so that asking about a bad one does not count in badHandles.
int64_t position(int32_t handle)
{
    State &s = state();
    const StateGuard guard;
    if (handle < 0 || static_cast<size_t>(handle) >= s.handles.size() || s.handles[handle].bytes == nullptr)
        return -1;
    return s.handles[handle].position;
}

} // namespace memkernel

using memkernel::Service;
using memkernel::StateGuard;
using memkernel::Watch;

extern "C" int32_t hostOpen(const char *path, int32_t flags, int32_t mode)
{
    auto &s = memkernel::state();
    const StateGuard guard;
    // The call is counted before its arguments are checked, so refused opens take a number too.
    if (memkernel::countAndCheck(s, Service::open) || path == nullptr)
        return -1;
    const bool reading = flags == HOST_OPEN_READ_FLAGS && mode == HOST_OPEN_READ_MODE;
    const bool writing = flags == HOST_OPEN_WRITE_FLAGS && mode == HOST_OPEN_WRITE_MODE;
    if (!reading && !writing)
        return -1;
    memkernel::Bytes *bytes = memkernel::find(s, path);
    if (reading && bytes == nullptr)
        return -1;
    if (writing) {
        // Created empty, as a truncating open leaves a file; any room
        // reserved for it is kept.
        bytes = &s.files[path];
        bytes->size = 0;
    }
    memkernel::OpenFile file;
    file.bytes = bytes;
    s.handles.push_back(file);
    ++s.stats.openHandles;
    return static_cast<int32_t>(s.handles.size() - 1);
}

extern "C" void hostClose(int32_t handle)
{
    auto &s = memkernel::state();
    const StateGuard guard;
    // The result is not used: a failure planned for a close is marked as reached, but the handle
    // closes all the same.
    memkernel::countAndCheck(s, Service::close);
    memkernel::OpenFile *file = memkernel::lookup(s, handle);
    if (file == nullptr)
        return;
    file->bytes = nullptr;
    --s.stats.openHandles;
}

extern "C" int32_t hostRead(int32_t handle, void *buffer, uint32_t count)
{
    auto &s = memkernel::state();
    const StateGuard guard;
    const int32_t result = memkernel::readLocked(s, handle, buffer, count);
    if (s.watch == Watch::everything)
        memkernel::logFileCall(s, Service::read, handle, count, 0, result);
    return result;
}

extern "C" int32_t hostSeek(int32_t handle, int32_t offset, int32_t origin)
{
    auto &s = memkernel::state();
    const StateGuard guard;
    const int32_t result = memkernel::seekLocked(s, handle, offset, origin);
    if (s.watch == Watch::everything)
        memkernel::logFileCall(s, Service::seek, handle, offset, origin, result);
    return result;
}

extern "C" int32_t hostWrite(int32_t handle, const void *buffer, uint32_t count)
{
    auto &s = memkernel::state();
    const StateGuard guard;
    uint32_t n = count;
    // Logs the count asked for, before a planned failure halves it or the handle is found bad.
    if (s.watch == Watch::everything)
        memkernel::logWrite(s, count);
    if (memkernel::countAndCheck(s, Service::write))
        n = count / 2;
    memkernel::OpenFile *file = memkernel::lookup(s, handle);
    if (file == nullptr)
        return 0;
    if (buffer == nullptr || count > memkernel::kLargestFile)
        return -1;
    memkernel::Bytes &bytes = *file->bytes;
    const int64_t end = file->position + n;
    // A write that would pass the limit is refused whole, with the position and contents
    // unchanged.
    if (end > memkernel::kLargestFile)
        return 0;
    if (end > bytes.capacity) {
        // Half as much again, so that a writer of a size no one reserved
        // room for still copies each byte a bounded number of times.
        const int64_t grown = end + bytes.capacity / 2;
        // With capacity 100 and end 120, the room asked for is 120 + 50 = 170. If that cannot be
        // had, the exact 120 is tried before giving up.
        const uint32_t room =
            static_cast<uint32_t>(grown < memkernel::kLargestFile ? grown : memkernel::kLargestFile);
        if (!memkernel::reserve(bytes, room, true) &&
            !memkernel::reserve(bytes, static_cast<uint32_t>(end), true))
            return 0;
    }
    const uint32_t at = static_cast<uint32_t>(file->position);
    // The gap must be cleared by hand: the room there is undefined, or holds bytes from before a
    // truncation. With size 10 and position 14, bytes 10 to 13 become zero.
    if (at > bytes.size)
        memset(bytes.data + bytes.size, 0, at - bytes.size);
    if (n > 0)
        memcpy(bytes.data + at, buffer, n);
    // Only ever raised: a write in the middle of a file leaves the rest of it in place.
    if (end > bytes.size)
        bytes.size = static_cast<uint32_t>(end);
    file->position = end;
    return static_cast<int32_t>(n);
}

extern "C" void *hostAlloc(uint32_t size)
{
    auto &s = memkernel::state();
    const StateGuard guard;
    if (memkernel::countAndCheck(s, Service::alloc))
        return nullptr;
    void *p = malloc(size == 0 ? 1 : size);
    if (p == nullptr)
        return nullptr;
    // Stale contents must not be mistaken for cleared memory.
    if (s.watch == Watch::everything)
        memset(p, 0xA5, size);
    s.live.push_back(p);
    ++s.stats.liveAllocations;
    return p;
}

extern "C" void hostFree(void *pointer)
{
    auto &s = memkernel::state();
    const StateGuard guard;
    memkernel::countAndCheck(s, Service::free);
    auto it = s.live.end();
    // Stops one past the newest match, or at begin when there is none. Null is never in live, so
    // freeing it counts as a bad free, as does freeing a pointer twice.
    while (it != s.live.begin() && *(it - 1) != pointer)
        --it;
    if (it == s.live.begin()) {
        ++s.stats.badFrees;
        return;
    }
    *(it - 1) = s.live.back();
    // The last entry has filled the hole, so nothing else shifts; the order of live is then no
    // longer strictly by age.
    s.live.pop_back();
    --s.stats.liveAllocations;
    free(pointer);
}

// Each call adds a palette, even one equal to an earlier one. A null or empty input makes a
// palette of 0 entries with a handle of its own, and a planned failure is noted but does not stop
// the call.
extern "C" HostPalette hostCreatePalette(const uint8_t *entries, int32_t count)
{
    auto &s = memkernel::state();
    const StateGuard guard;
    memkernel::countAndCheck(s, Service::palette);
    std::vector<uint8_t> copy;
    if (entries != nullptr && count > 0)
        copy.assign(entries, entries + static_cast<size_t>(count) * 4);
    s.stats.palettes.push_back(copy);
    // Taken after the push, so the first handle is 0x5A000001, which hostPaletteEntries maps back
    // to index 0.
    return static_cast<HostPalette>(0x5A000000u + s.stats.palettes.size());
}

// Reading a palette back, as the host kernel library offers it
// (kernel/host_palettes.h). Not one of the eight services: not counted.
extern "C" int32_t hostPaletteEntries(HostPalette palette, uint8_t *entries, int32_t maxCount)
{
    auto &s = memkernel::state();
    const StateGuard guard;
    const uint32_t first = 0x5A000001u;
    // The lower bound is tested first, so that the difference cannot wrap.
    if (palette < first || palette - first >= s.stats.palettes.size())
        return -1;
    const std::vector<uint8_t> &slot = s.stats.palettes[palette - first];
    const int32_t count = static_cast<int32_t>(slot.size() / 4);
    // The return value is the full count whatever was copied: for 16 entries, a maxCount of 4
    // copies 4 and returns 16, and a negative one copies none.
    const int32_t copied = maxCount < count ? (maxCount < 0 ? 0 : maxCount) : count;
    if (entries != nullptr && copied > 0)
        memcpy(entries, slot.data(), static_cast<size_t>(copied) * 4);
    return count;
}
