// SPDX-License-Identifier: MIT
// Reading back what the kernel wrote, past its buffers.
#ifndef POSIX_KERNEL_FILE_BYTES_H
#define POSIX_KERNEL_FILE_BYTES_H

#include <string>

namespace kerneltest {

// The whole content of the file at path, read through a descriptor of its
// own; "<unreadable>" when it cannot be opened.
std::string fileBytes(const std::string &path);

} // namespace kerneltest

#endif
