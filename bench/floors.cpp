// SPDX-License-Identifier: MIT
#include "floors.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "host/host_kernel.h"

namespace bench {
namespace {

// Moves file bytes with bare system or host kernel calls, two loops for reading and two for
// writing, to give the least time a load or save could take. Each function opens and closes its
// own file and reports failure as false, so a benchmark can repeat it without any setup.
constexpr size_t kPlainReadBuffer = 64 * 1024;
// The line reader's buffer: 255 bytes of text and room for a NUL.
constexpr uint32_t kLineChunk = 255;

} // namespace

bool plainReadLoop(const std::string &path)
{
    // Kept between calls, so that repeated timings do not pay for allocating and clearing it.
    static thread_local std::vector<char> buffer(kPlainReadBuffer);
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return false;
    uint64_t total = 0;
    ssize_t got;
    while ((got = read(fd, buffer.data(), buffer.size())) > 0)
        total += static_cast<uint64_t>(got);
    close(fd);
    benchmark::DoNotOptimize(total);
    // read() gives 0 at the end of the file and -1 on an error.
    return got == 0;
}

bool contractFloorLoop(const std::string &path)
{
    const int32_t handle = hostOpen(path.c_str(), HOST_OPEN_READ_FLAGS, HOST_OPEN_READ_MODE);
    if (handle < 0)
        return false;
    char line[kLineChunk + 1];
    bool ok = true;
    uint64_t lines = 0;
    for (;;) {
        const int32_t start = hostSeek(handle, 0, HOST_SEEK_CUR);
        if (start < 0) {
            ok = false;
            break;
        }
        const int32_t got = hostRead(handle, line, kLineChunk);
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        const void *end = std::memchr(line, '\n', static_cast<size_t>(got));
        // With "ab\ncd" read, the line feed is at offset 2, so 3 bytes are consumed and the next
        // read starts at "cd". Without a line feed the whole chunk is consumed, so a longer line
        // takes several rounds.
        const int32_t consumed =
            end != nullptr ? static_cast<int32_t>(static_cast<const char *>(end) - line) + 1 : got;
        if (hostSeek(handle, start + consumed, HOST_SEEK_SET) < 0) {
            ok = false;
            break;
        }
        ++lines;
    }
    hostClose(handle);
    benchmark::DoNotOptimize(lines);
    return ok;
}

namespace {

int openForWriting(const std::string &path)
{
    return open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

} // namespace

bool writeAtOnce(const std::string &path, const std::vector<char> &bytes)
{
    const int fd = openForWriting(path);
    if (fd < 0)
        return false;
    const bool ok = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    // close() comes first in the condition so that it also runs after a failed write.
    return close(fd) == 0 && ok;
}

bool writeInPieces(const std::string &path, const std::vector<char> &bytes, size_t pieceBytes)
{
    const int fd = openForWriting(path);
    if (fd < 0)
        return false;
    bool ok = true;
    for (size_t at = 0; at < bytes.size() && ok; at += pieceBytes) {
        // The last piece may be shorter: 2500 bytes in pieces of 1022 go out as 1022, 1022 and
        // 456. pieceBytes must be above zero, or the loop would not advance.
        const size_t n = bytes.size() - at < pieceBytes ? bytes.size() - at : pieceBytes;
        ok = write(fd, bytes.data() + at, n) == static_cast<ssize_t>(n);
    }
    return close(fd) == 0 && ok;
}

} // namespace bench
