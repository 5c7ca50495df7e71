// SPDX-License-Identifier: MIT
#include "file_bytes.h"

#include <fcntl.h>
#include <unistd.h>

namespace kerneltest {

// Reads a file in chunks of up to 4096 bytes and appends each by its count, so zero bytes inside
// the content are kept.
std::string fileBytes(const std::string &path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "<unreadable>";
    std::string bytes;
    char chunk[4096];
    ssize_t got;
    while ((got = read(fd, chunk, sizeof chunk)) > 0)
        bytes.append(chunk, static_cast<size_t>(got));
    close(fd);
    return bytes;
}

} // namespace kerneltest
