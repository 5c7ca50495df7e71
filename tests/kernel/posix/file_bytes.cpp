// SPDX-License-Identifier: MIT
#include "file_bytes.h"

#include <fstream>
#include <iterator>

namespace kerneltest {

// Each call opens a new binary stream, so bytes still waiting in a handle's buffer do not appear.
std::string fileBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "<unreadable>";
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace kerneltest
