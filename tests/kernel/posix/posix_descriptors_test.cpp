// SPDX-License-Identifier: MIT
// The POSIX kernel's handle is the descriptor: one that a host opened
// itself works too, unbuffered, and is left where the calls moved it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "host/host_kernel.h"
#include "scratch_folder.h"

namespace {

TEST(PosixFiles, DescriptorsNotOpenedHereWorkUnbuffered)
{
    ScratchFolder scratch;
    const std::string path = scratch.file("file");
    std::ofstream(path, std::ios::binary) << "0123456789";
    const int fd = open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    char got[3];
    ASSERT_EQ(hostSeek(fd, 4, HOST_SEEK_SET), 4);
    ASSERT_EQ(hostRead(fd, got, 3), 3);
    EXPECT_EQ(std::string(got, 3), "456");
    EXPECT_EQ(lseek(fd, 0, SEEK_CUR), 7);
    close(fd);
}

} // namespace
