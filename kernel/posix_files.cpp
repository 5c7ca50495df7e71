// File services over POSIX descriptors: the handle is the descriptor.
//
// The line reader asks for the position, reads 255 bytes and seeks back to
// the end of the line, once per line. Each seekable descriptor opened here
// therefore gets a record with a read buffer, and those three calls cost a
// system call only when the buffer runs out. Writes are never buffered:
// hostWrite has reached the file when it returns.
//
// A record starts out "synced": the descriptor's own offset is the file
// position, and seeks go to the system as they are. The first read makes it
// "buffered": from then on the record's position is the file position and
// the descriptor's offset lags behind it, until a write puts the descriptor
// back at the position and the record is synced again. Handles opened here
// must therefore be closed with hostClose, and not moved behind the
// kernel's back once they have been read from.
//
// Records of different handles share nothing but the table, whose slots are
// atomic, so different handles may be used from different threads at once.
// One handle is used by one thread at a time, as the module does.
#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <new>

#include "host/host_kernel.h"

namespace {

constexpr int64_t kMaxPosition = INT32_MAX;
constexpr size_t kBufferSize = 64 * 1024;

struct OpenFile {
    bool buffered = false;
    int64_t position = 0;   // the file position while buffered
    int64_t descriptorAt = 0; // the descriptor's own offset while buffered
    int64_t bufferStart = 0;  // file offset of buffer[0]
    size_t bufferLength = 0;  // valid bytes in buffer
    std::unique_ptr<unsigned char[]> buffer; // made on the first read
};

// Descriptors below kBlocks * kSlotsPerBlock get a record; any other
// descriptor works unbuffered.
constexpr int32_t kSlotsPerBlock = 1024;
constexpr int32_t kBlocks = 1024;

using Slot = std::atomic<OpenFile *>;
std::atomic<Slot *> slotBlocks[kBlocks];

// Unsigned, so that one comparison also turns away negative handles.
constexpr uint32_t kTrackedHandles = static_cast<uint32_t>(kBlocks) * kSlotsPerBlock;

Slot *slotFor(int32_t handle, bool create)
{
    const uint32_t index = static_cast<uint32_t>(handle);
    if (index >= kTrackedHandles)
        return nullptr;
    std::atomic<Slot *> &blockSlot = slotBlocks[index / kSlotsPerBlock];
    Slot *block = blockSlot.load(std::memory_order_acquire);
    if (block == nullptr) {
        if (!create)
            return nullptr;
        Slot *fresh = new (std::nothrow) Slot[kSlotsPerBlock]();
        if (fresh == nullptr)
            return nullptr;
        if (blockSlot.compare_exchange_strong(block, fresh, std::memory_order_acq_rel))
            block = fresh;
        else
            delete[] fresh; // another thread made it first; block holds theirs
    }
    return &block[index % kSlotsPerBlock];
}

OpenFile *recordOf(int32_t handle)
{
    const uint32_t index = static_cast<uint32_t>(handle);
    if (index >= kTrackedHandles)
        return nullptr;
    Slot *block = slotBlocks[index / kSlotsPerBlock].load(std::memory_order_acquire);
    return block != nullptr ? block[index % kSlotsPerBlock].load(std::memory_order_acquire) : nullptr;
}

// Gives a seekable descriptor a record. Without one (no memory, a pipe, a
// descriptor out of range) the handle simply works unbuffered.
void track(int32_t handle)
{
    if (lseek(handle, 0, SEEK_CUR) < 0)
        return;
    Slot *slot = slotFor(handle, true);
    if (slot == nullptr)
        return;
    OpenFile *file = new (std::nothrow) OpenFile;
    if (file == nullptr)
        return;
    // A record left by a descriptor closed without hostClose is stale.
    delete slot->exchange(file, std::memory_order_acq_rel);
}

void untrack(int32_t handle)
{
    Slot *slot = slotFor(handle, false);
    if (slot != nullptr)
        delete slot->exchange(nullptr, std::memory_order_acq_rel);
}

ssize_t readRetrying(int fd, void *buffer, size_t size)
{
    ssize_t got;
    do {
        got = read(fd, buffer, size);
    } while (got < 0 && errno == EINTR);
    return got;
}

bool moveDescriptor(int fd, OpenFile *file, int64_t to)
{
    if (file->descriptorAt == to)
        return true;
    if (lseek(fd, static_cast<off_t>(to), SEEK_SET) < 0)
        return false;
    file->descriptorAt = to;
    return true;
}

bool startBuffering(int fd, OpenFile *file)
{
    if (file->buffered)
        return true;
    const off_t at = lseek(fd, 0, SEEK_CUR);
    if (at < 0)
        return false;
    if (file->buffer == nullptr) {
        file->buffer.reset(new (std::nothrow) unsigned char[kBufferSize]);
        if (file->buffer == nullptr)
            return false;
    }
    file->buffered = true;
    file->position = at;
    file->descriptorAt = at;
    file->bufferLength = 0;
    return true;
}

// Reads like read() on a regular file: short only at end of file.
int32_t bufferedRead(int fd, OpenFile *file, unsigned char *out, size_t size)
{
    const int64_t startPosition = file->position;
    size_t done = 0;
    while (done < size) {
        const int64_t bufferEnd = file->bufferStart + static_cast<int64_t>(file->bufferLength);
        if (file->position >= file->bufferStart && file->position < bufferEnd) {
            const size_t offset = static_cast<size_t>(file->position - file->bufferStart);
            const size_t available = file->bufferLength - offset;
            const size_t n = size - done < available ? size - done : available;
            memcpy(out + done, file->buffer.get() + offset, n);
            done += n;
            file->position += static_cast<int64_t>(n);
            continue;
        }
        if (!moveDescriptor(fd, file, file->position)) {
            file->position = startPosition;
            return -1;
        }
        // A request at least as large as the buffer goes straight to the
        // caller; anything smaller refills the buffer.
        const bool direct = size - done >= kBufferSize;
        unsigned char *target = direct ? out + done : file->buffer.get();
        const ssize_t got = readRetrying(fd, target, direct ? size - done : kBufferSize);
        if (got < 0) {
            file->bufferLength = 0;
            file->position = startPosition;
            return -1;
        }
        file->descriptorAt += got;
        if (got == 0)
            break;
        if (direct) {
            done += static_cast<size_t>(got);
            file->position += got;
        } else {
            file->bufferStart = file->position;
            file->bufferLength = static_cast<size_t>(got);
        }
    }
    return static_cast<int32_t>(done);
}

} // namespace

extern "C" int32_t hostOpen(const char *path, int32_t flags, int32_t mode)
{
    if (path == nullptr)
        return -1;
    int openFlags = 0;
    if (flags == HOST_OPEN_READ_FLAGS && mode == HOST_OPEN_READ_MODE)
        openFlags = O_RDONLY;
    else if (flags == HOST_OPEN_WRITE_FLAGS && mode == HOST_OPEN_WRITE_MODE)
        openFlags = O_RDWR | O_CREAT | O_TRUNC;
    else
        return -1;
    int fd;
    do {
        fd = open(path, openFlags | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    track(fd);
    return fd;
}

extern "C" void hostClose(int32_t handle)
{
    if (handle < 0)
        return;
    // The record goes first: once the descriptor is closed its number may be
    // handed out again, to another thread.
    untrack(handle);
    close(handle);
}

namespace {

// Kept out of line, so that hostRead's usual call, a copy out of the
// buffer, needs no stack frame.
__attribute__((noinline)) int32_t readOnward(int32_t handle, OpenFile *file, void *buffer, size_t size)
{
    if (file != nullptr && startBuffering(handle, file))
        return bufferedRead(handle, file, static_cast<unsigned char *>(buffer), size);
    const ssize_t got = readRetrying(handle, buffer, size);
    return got < 0 ? -1 : static_cast<int32_t>(got);
}

} // namespace

extern "C" int32_t hostRead(int32_t handle, void *buffer, uint32_t count)
{
    if (handle < 0)
        return -1;
    const size_t size = count > static_cast<uint32_t>(INT32_MAX) ? INT32_MAX : count;
    OpenFile *file = recordOf(handle);
    if (file != nullptr && file->buffered) {
        // The usual call: every byte asked for is in the buffer already.
        const int64_t offset = file->position - file->bufferStart;
        if (offset >= 0 && static_cast<uint64_t>(offset) + size <= file->bufferLength) {
            memcpy(buffer, file->buffer.get() + offset, size);
            file->position += static_cast<int64_t>(size);
            return static_cast<int32_t>(size);
        }
    }
    return readOnward(handle, file, buffer, size);
}

extern "C" int32_t hostWrite(int32_t handle, const void *buffer, uint32_t count)
{
    if (handle < 0)
        return 0;
    OpenFile *file = recordOf(handle);
    if (file != nullptr && file->buffered) {
        // The bytes go where the file position is, and the buffer may hold
        // what they replace: put the descriptor there and drop the buffer.
        if (!moveDescriptor(handle, file, file->position))
            return 0;
        file->buffered = false;
        file->bufferLength = 0;
    }
    const size_t size = count > static_cast<uint32_t>(INT32_MAX) ? INT32_MAX : count;
    const char *bytes = static_cast<const char *>(buffer);
    size_t done = 0;
    while (done < size) {
        const ssize_t put = write(handle, bytes + done, size - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            break;
        done += static_cast<size_t>(put);
    }
    return static_cast<int32_t>(done);
}

namespace {

// Positions must fit the 32-bit result: never wrap, never go negative.
bool validPosition(int64_t target)
{
    return target >= 0 && target <= kMaxPosition;
}

__attribute__((noinline)) int32_t seekDescriptor(int32_t handle, int32_t offset, int32_t origin)
{
    int64_t target;
    if (origin == HOST_SEEK_SET) {
        target = offset;
    } else if (origin == HOST_SEEK_CUR) {
        const off_t at = lseek(handle, 0, SEEK_CUR);
        if (at < 0)
            return -1;
        target = static_cast<int64_t>(at) + offset;
    } else {
        return -1;
    }
    if (!validPosition(target) || lseek(handle, static_cast<off_t>(target), SEEK_SET) < 0)
        return -1;
    return static_cast<int32_t>(target);
}

} // namespace

extern "C" int32_t hostSeek(int32_t handle, int32_t offset, int32_t origin)
{
    if (handle < 0)
        return -1;
    OpenFile *file = recordOf(handle);
    if (file == nullptr || !file->buffered)
        return seekDescriptor(handle, offset, origin);
    // While buffered the position is the record's; moving it costs no call.
    int64_t target;
    if (origin == HOST_SEEK_SET)
        target = offset;
    else if (origin == HOST_SEEK_CUR)
        target = file->position + offset;
    else
        return -1;
    if (!validPosition(target))
        return -1;
    file->position = target;
    return static_cast<int32_t>(target);
}
