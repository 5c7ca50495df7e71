// SPDX-License-Identifier: MIT
#include "memory_kernel.h"

#include <stdlib.h>
#include <string.h>

#include <map>
#include <set>

#include "state_lock.h"

namespace memkernel {
namespace {

struct OpenFile {
    std::string path;
    int64_t position = 0;
    bool open = false;
};

struct State {
    std::map<std::string, std::string> files;
    std::vector<OpenFile> handles;
    std::set<void *> live;
    Stats stats;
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
    const int n = ++s.stats.calls[static_cast<int>(service)];
    if (s.faultService == service && s.faultCall == n) {
        s.faultReached = true;
        return true;
    }
    return false;
}

OpenFile *lookup(State &s, int32_t handle)
{
    if (handle < 0 || static_cast<size_t>(handle) >= s.handles.size() || !s.handles[handle].open) {
        ++s.stats.badHandles;
        return nullptr;
    }
    return &s.handles[handle];
}

} // namespace

void reset()
{
    State &s = state();
    const memkernel::StateGuard guard;
    s.files.clear();
    s.handles.clear();
    for (void *p : s.live)
        free(p);
    s.live.clear();
    s.stats = Stats{};
    s.faultService = Service::count;
    s.faultCall = 0;
    s.faultReached = false;
    s.readLimit = 0;
}

void putFile(const std::string &path, const std::string &bytes)
{
    State &s = state();
    const memkernel::StateGuard guard;
    s.files[path] = bytes;
}

bool hasFile(const std::string &path)
{
    State &s = state();
    const memkernel::StateGuard guard;
    return s.files.count(path) != 0;
}

std::string fileContents(const std::string &path)
{
    State &s = state();
    const memkernel::StateGuard guard;
    auto it = s.files.find(path);
    return it == s.files.end() ? std::string() : it->second;
}

void failCall(Service service, int k)
{
    State &s = state();
    const memkernel::StateGuard guard;
    s.faultService = k > 0 ? service : Service::count;
    s.faultCall = k;
    s.faultReached = false;
}

bool faultReached()
{
    State &s = state();
    const memkernel::StateGuard guard;
    return s.faultReached;
}

void limitReads(uint32_t maxBytes)
{
    State &s = state();
    const memkernel::StateGuard guard;
    s.readLimit = maxBytes;
}

const Stats &stats()
{
    return state().stats;
}

int calls(Service service)
{
    State &s = state();
    const memkernel::StateGuard guard;
    return s.stats.calls[static_cast<int>(service)];
}

int64_t position(int32_t handle)
{
    State &s = state();
    const memkernel::StateGuard guard;
    if (handle < 0 || static_cast<size_t>(handle) >= s.handles.size() || !s.handles[handle].open)
        return -1;
    return s.handles[handle].position;
}

} // namespace memkernel

using memkernel::countAndCheck;
using memkernel::lookup;
using memkernel::Service;
using memkernel::state;
using memkernel::State;

extern "C" int32_t hostOpen(const char *path, int32_t flags, int32_t mode)
{
    auto &s = state();
    const memkernel::StateGuard guard;
    if (countAndCheck(s, Service::open) || path == nullptr)
        return -1;
    const bool reading = flags == HOST_OPEN_READ_FLAGS && mode == HOST_OPEN_READ_MODE;
    const bool writing = flags == HOST_OPEN_WRITE_FLAGS && mode == HOST_OPEN_WRITE_MODE;
    if (!reading && !writing)
        return -1;
    if (reading && s.files.count(path) == 0)
        return -1;
    if (writing)
        s.files[path].clear();
    memkernel::OpenFile file;
    file.path = path;
    file.open = true;
    s.handles.push_back(file);
    ++s.stats.openHandles;
    return static_cast<int32_t>(s.handles.size() - 1);
}

extern "C" void hostClose(int32_t handle)
{
    auto &s = state();
    const memkernel::StateGuard guard;
    countAndCheck(s, Service::close);
    memkernel::OpenFile *file = lookup(s, handle);
    if (file == nullptr)
        return;
    file->open = false;
    --s.stats.openHandles;
}

namespace {

int32_t readLocked(State &s, int32_t handle, void *buffer, uint32_t count)
{
    if (countAndCheck(s, Service::read))
        return -1;
    memkernel::OpenFile *file = lookup(s, handle);
    if (file == nullptr)
        return -1;
    const std::string &bytes = s.files[file->path];
    if (file->position >= static_cast<int64_t>(bytes.size()))
        return 0;
    uint64_t n = bytes.size() - static_cast<size_t>(file->position);
    if (n > count)
        n = count;
    if (s.readLimit != 0 && n > s.readLimit)
        n = s.readLimit;
    memcpy(buffer, bytes.data() + file->position, n);
    file->position += static_cast<int64_t>(n);
    return static_cast<int32_t>(n);
}

int32_t seekLocked(State &s, int32_t handle, int32_t offset, int32_t origin)
{
    if (countAndCheck(s, Service::seek))
        return -1;
    memkernel::OpenFile *file = lookup(s, handle);
    if (file == nullptr)
        return -1;
    int64_t target;
    if (origin == HOST_SEEK_SET)
        target = offset;
    else if (origin == HOST_SEEK_CUR)
        target = file->position + offset;
    else
        return -1;
    if (target < 0 || target > INT32_MAX)
        return -1;
    file->position = target;
    return static_cast<int32_t>(target);
}

} // namespace

extern "C" int32_t hostRead(int32_t handle, void *buffer, uint32_t count)
{
    auto &s = state();
    const memkernel::StateGuard guard;
    const int32_t result = readLocked(s, handle, buffer, count);
    s.stats.fileCalls.push_back({memkernel::Service::read, handle, count, 0, result});
    return result;
}

extern "C" int32_t hostSeek(int32_t handle, int32_t offset, int32_t origin)
{
    auto &s = state();
    const memkernel::StateGuard guard;
    const int32_t result = seekLocked(s, handle, offset, origin);
    s.stats.fileCalls.push_back({memkernel::Service::seek, handle, offset, origin, result});
    return result;
}

extern "C" int32_t hostWrite(int32_t handle, const void *buffer, uint32_t count)
{
    auto &s = state();
    const memkernel::StateGuard guard;
    uint32_t n = count;
    s.stats.writeCounts.push_back(count);
    if (countAndCheck(s, Service::write))
        n = count / 2;
    memkernel::OpenFile *file = lookup(s, handle);
    if (file == nullptr)
        return 0;
    std::string &bytes = s.files[file->path];
    const size_t at = static_cast<size_t>(file->position);
    if (bytes.size() < at + n)
        bytes.resize(at + n, '\0');
    memcpy(&bytes[at], buffer, n);
    file->position += n;
    return static_cast<int32_t>(n);
}

extern "C" void *hostAlloc(uint32_t size)
{
    auto &s = state();
    const memkernel::StateGuard guard;
    if (countAndCheck(s, Service::alloc))
        return nullptr;
    void *p = malloc(size == 0 ? 1 : size);
    if (p == nullptr)
        return nullptr;
    // Stale contents must not be mistaken for cleared memory.
    memset(p, 0xA5, size);
    s.live.insert(p);
    ++s.stats.liveAllocations;
    return p;
}

extern "C" void hostFree(void *pointer)
{
    auto &s = state();
    const memkernel::StateGuard guard;
    countAndCheck(s, Service::free);
    if (s.live.erase(pointer) == 0) {
        ++s.stats.badFrees;
        return;
    }
    --s.stats.liveAllocations;
    free(pointer);
}

extern "C" HostPalette hostCreatePalette(const uint8_t *entries, int32_t count)
{
    auto &s = state();
    const memkernel::StateGuard guard;
    countAndCheck(s, Service::palette);
    std::vector<uint8_t> copy;
    if (entries != nullptr && count > 0)
        copy.assign(entries, entries + static_cast<size_t>(count) * 4);
    s.stats.palettes.push_back(copy);
    return static_cast<HostPalette>(0x5A000000u + s.stats.palettes.size());
}
