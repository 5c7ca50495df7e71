// SPDX-License-Identifier: MIT
// The module's save through the POSIX kernel with write buffering: the same
// bytes whatever the buffer, and on a full device a failure the host learns
// of, whether it comes inside the save or only in its hostClose.
#include <errno.h>
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "common/xbm_status.h"
#include "file_bytes.h"
#include "host_calls.h"
#include "kernel/host_write_buffering.h"
#include "scratch_folder.h"

namespace {

hostcalls::SaveImage randomImage(int32_t width, int32_t height, uint32_t seed)
{
    std::mt19937 random(seed);
    hostcalls::SaveImage image;
    image.width = width;
    image.height = height;
    for (int32_t y = 0; y < height; ++y) {
        hostcalls::Row row(static_cast<size_t>((width + 7) / 8));
        for (uint8_t &byte : row)
            byte = static_cast<uint8_t>(random());
        image.rows.push_back(row);
    }
    return image;
}

// fltSave of image to path by a thread that asked for bufferSize bytes of
// buffering; the status, and the failure the thread was left with.
struct BufferedSave {
    int32_t status;
    int32_t failed;
    int32_t error;
};

BufferedSave saveWithBuffer(const std::string &path, const hostcalls::SaveImage &image, uint32_t bufferSize)
{
    hostBufferWrites(bufferSize);
    hostTakeWriteFailure(nullptr);
    BufferedSave result{};
    result.status = hostcalls::save(path, image).status;
    result.failed = hostTakeWriteFailure(&result.error);
    hostBufferWrites(0);
    return result;
}

TEST(BufferedSave, WritesTheSameBytesWhateverTheBuffer)
{
    ScratchFolder scratch;
    ASSERT_FALSE(scratch.path().empty());
    // About 60 KB of text: larger than some buffers, smaller than others.
    const hostcalls::SaveImage image = randomImage(301, 200, 7);
    const std::string unbuffered = scratch.file("image_0");
    const BufferedSave plain = saveWithBuffer(unbuffered, image, 0);
    ASSERT_EQ(plain.status, FLT_SUCCESS);
    ASSERT_EQ(plain.failed, 0);
    const std::string expected = kerneltest::fileBytes(unbuffered);
    ASSERT_GT(expected.size(), 50000u);
    for (const uint32_t bufferSize : {1u, 1000u, 1024u, 4096u, 65536u, 1u << 20}) {
        const std::string path = scratch.file("image_" + std::to_string(bufferSize));
        const BufferedSave buffered = saveWithBuffer(path, image, bufferSize);
        EXPECT_EQ(buffered.status, FLT_SUCCESS) << "buffer " << bufferSize;
        EXPECT_EQ(buffered.failed, 0) << "buffer " << bufferSize;
        // The image name comes from the path: compare with that of the
        // unbuffered save put in.
        std::string bytes = kerneltest::fileBytes(path);
        const std::string name = "image_" + std::to_string(bufferSize);
        for (size_t at = bytes.find(name); at != std::string::npos; at = bytes.find(name, at))
            bytes.replace(at, name.size(), "image_0");
        EXPECT_TRUE(bytes == expected) << "buffer " << bufferSize << ": the saved text differs";
    }
}

TEST(BufferedSave, OnAFullDevice)
{
    ScratchFolder scratch;
    ASSERT_FALSE(scratch.path().empty());
    const std::string device = scratch.file("full");
    std::string whyNot;
    if (!makeFullDevice(device, whyNot))
        GTEST_SKIP() << whyNot << "; the full-device tests need one";

    struct Case {
        const char *name;
        int32_t width, height;
        uint32_t bufferSize;
        int32_t status; // what the module reports
    };
    const Case cases[] = {
        // The whole text fits the buffer: the module sees every write
        // succeed, and only hostClose's flush fails.
        {"small, buffered", 16, 4, 65536, FLT_SUCCESS},
        // The buffer fills in the middle of the rows: that write comes back
        // short and the module stops.
        {"large, buffered", 800, 200, 4096, FLT_ERR_WRITE},
        {"small, unbuffered", 16, 4, 0, FLT_ERR_WRITE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const BufferedSave result = saveWithBuffer(device, randomImage(c.width, c.height, 3), c.bufferSize);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.failed, 1);
        EXPECT_EQ(result.error, ENOSPC);
    }
}

} // namespace
