// SPDX-License-Identifier: MIT
// The kernel's file services on real files, on every system: reads, seeks
// and position queries against the file's bytes, several threads, writes
// seen by reads, position limits, and a file that cannot seek.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "file_bytes.h"
#include "host/host_kernel.h"
#include "scratch_folder.h"
#include "system_file_calls.h"

namespace {

using kerneltest::fileBytes;

// A file holding bytes, in a scratch folder of its own.
class TempFile {
  public:
    explicit TempFile(const std::string &bytes) : path_(folder_.file("file"))
    {
        std::ofstream out(path_, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush())
            path_.clear();
    }
    const std::string &path() const
    {
        return path_;
    }

  private:
    ScratchFolder folder_;
    std::string path_;
};

std::string patternBytes(size_t size, uint32_t seed)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char &c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

// Random position queries, seeks (back, ahead, past the end) and reads of
// every size from a byte to more than the kernel's buffer, each checked
// against the file itself. Returns the first mismatch, or an empty string.
std::string wanderAndCompare(const std::string &path, const std::string &bytes, uint32_t seed, int steps)
{
    std::mt19937 random(seed);
    const int32_t handle = hostOpen(path.c_str(), HOST_OPEN_READ_FLAGS, HOST_OPEN_READ_MODE);
    if (handle < 0)
        return "open failed";
    const int64_t size = static_cast<int64_t>(bytes.size());
    int64_t expected = 0;
    std::vector<char> buffer(200000);
    std::string problem;
    for (int step = 0; step < steps && problem.empty(); ++step) {
        const uint32_t choice = random() % 10;
        if (choice < 2) {
            const int32_t to = static_cast<int32_t>(random() % (size + 300));
            if (hostSeek(handle, to, HOST_SEEK_SET) != to)
                problem = "absolute seek";
            expected = to;
        } else if (choice < 4) {
            const int32_t by = static_cast<int32_t>(random() % 600) - 400;
            const int64_t to = expected + by;
            const int32_t result = hostSeek(handle, by, HOST_SEEK_CUR);
            if (to < 0 ? result >= 0 : result != to)
                problem = "relative seek";
            if (to >= 0)
                expected = to;
        } else if (choice < 5) {
            if (hostSeek(handle, 0, HOST_SEEK_CUR) != expected)
                problem = "position query";
        } else {
            const uint32_t limits[] = {1, 255, 4096, 70000, 200000};
            const uint32_t count = 1 + random() % limits[random() % 5];
            const int32_t got = hostRead(handle, buffer.data(), count);
            const int64_t left = expected < size ? size - expected : 0;
            const int64_t want = left < count ? left : count;
            if (got != want)
                problem = "read count " + std::to_string(got) + " for " + std::to_string(want);
            else if (bytes.compare(static_cast<size_t>(expected < size ? expected : size),
                                   static_cast<size_t>(want), buffer.data(), static_cast<size_t>(got)) != 0)
                problem = "read bytes";
            expected += want;
        }
        if (!problem.empty())
            problem += " at step " + std::to_string(step);
    }
    hostClose(handle);
    return problem;
}

TEST(PosixFiles, ReadsSeeksAndQueriesMatchTheFile)
{
    const std::string bytes = patternBytes(300000, 1);
    TempFile file(bytes);
    ASSERT_FALSE(file.path().empty());
    EXPECT_EQ(wanderAndCompare(file.path(), bytes, 2, 20000), "");
}

TEST(PosixFiles, DifferentHandlesOnDifferentThreads)
{
    constexpr int kThreads = 4;
    std::vector<std::string> contents;
    std::vector<std::unique_ptr<TempFile>> files;
    for (int i = 0; i < kThreads; ++i) {
        contents.push_back(patternBytes(150000 + 1000 * i, 10 + i));
        files.push_back(std::make_unique<TempFile>(contents.back()));
    }
    std::vector<std::string> problems(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            // Each round opens and closes again, so descriptor numbers are
            // reused across threads.
            for (int round = 0; round < 20 && problems[i].empty(); ++round)
                problems[i] = wanderAndCompare(files[i]->path(), contents[i], 100 * i + round, 500);
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    for (int i = 0; i < kThreads; ++i)
        EXPECT_EQ(problems[i], "") << "thread " << i;
}

TEST(PosixFiles, WritesReachTheFileAndReadsSeeThem)
{
    TempFile file("");
    const int32_t handle = hostOpen(file.path().c_str(), HOST_OPEN_WRITE_FLAGS, HOST_OPEN_WRITE_MODE);
    ASSERT_GE(handle, 0);
    ASSERT_EQ(hostWrite(handle, "abcdefghij", 10), 10);
    EXPECT_EQ(fileBytes(file.path()), "abcdefghij");

    char got[16] = {};
    ASSERT_EQ(hostSeek(handle, 2, HOST_SEEK_SET), 2);
    ASSERT_EQ(hostRead(handle, got, 3), 3);
    EXPECT_EQ(std::string(got, 3), "cde");
    // The write lands at the position the read left, not where the read
    // buffer's system call left the descriptor.
    EXPECT_EQ(hostSeek(handle, 0, HOST_SEEK_CUR), 5);
    ASSERT_EQ(hostWrite(handle, "XY", 2), 2);
    EXPECT_EQ(fileBytes(file.path()), "abcdeXYhij");
    EXPECT_EQ(hostSeek(handle, 0, HOST_SEEK_CUR), 7);

    // A read after a write sees the new bytes, not the buffered old ones.
    ASSERT_EQ(hostSeek(handle, 4, HOST_SEEK_SET), 4);
    ASSERT_EQ(hostRead(handle, got, 16), 6);
    EXPECT_EQ(std::string(got, 6), "eXYhij");
    ASSERT_EQ(hostSeek(handle, 0, HOST_SEEK_SET), 0);
    ASSERT_EQ(hostWrite(handle, "Q", 1), 1);
    ASSERT_EQ(hostRead(handle, got, 2), 2);
    EXPECT_EQ(std::string(got, 2), "bc");
    EXPECT_EQ(fileBytes(file.path()), "QbcdeXYhij");
    hostClose(handle);
}

TEST(PosixFiles, PositionsStayWithinThirtyOneBits)
{
    TempFile file("0123456789");
    const int32_t handle = hostOpen(file.path().c_str(), HOST_OPEN_READ_FLAGS, HOST_OPEN_READ_MODE);
    ASSERT_GE(handle, 0);
    char got[4];
    for (int pass = 0; pass < 2; ++pass) {
        // The second pass runs with the read buffer in use.
        EXPECT_EQ(hostSeek(handle, INT32_MAX, HOST_SEEK_SET), INT32_MAX);
        EXPECT_LT(hostSeek(handle, 1, HOST_SEEK_CUR), 0);
        EXPECT_EQ(hostSeek(handle, 0, HOST_SEEK_CUR), INT32_MAX);
        EXPECT_LT(hostSeek(handle, -1, HOST_SEEK_SET), 0);
        EXPECT_EQ(hostSeek(handle, 0, HOST_SEEK_CUR), INT32_MAX);
        EXPECT_EQ(hostSeek(handle, 3, HOST_SEEK_SET), 3);
        EXPECT_LT(hostSeek(handle, -4, HOST_SEEK_CUR), 0);
        EXPECT_EQ(hostSeek(handle, 0, HOST_SEEK_CUR), 3);
        EXPECT_LT(hostSeek(handle, 0, 2), 0);
        ASSERT_EQ(hostRead(handle, got, 4), 4);
        EXPECT_EQ(std::string(got, 4), "3456");
    }
    hostClose(handle);
}

TEST(PosixFiles, UntouchedHandleKeepsTheDescriptorOffset)
{
    // The position is taken from the descriptor at the first call, not at
    // open, so a host that positions the descriptor itself in between is
    // seen.
    TempFile file("0123456789");
    const int32_t handle = hostOpen(file.path().c_str(), HOST_OPEN_READ_FLAGS, HOST_OPEN_READ_MODE);
    ASSERT_GE(handle, 0);
    std::string whyNot;
    if (!systemfiles::moveHandleOffset(handle, 6, whyNot)) {
        hostClose(handle);
        GTEST_SKIP() << whyNot;
    }
    EXPECT_EQ(hostSeek(handle, 0, HOST_SEEK_CUR), 6);
    char got[2];
    ASSERT_EQ(hostRead(handle, got, 2), 2);
    EXPECT_EQ(std::string(got, 2), "67");
    hostClose(handle);
}

TEST(PosixFiles, ADescriptorThatCannotSeekWorksUnbuffered)
{
    ScratchFolder scratch;
    systemfiles::Pipe pipe(scratch.path());
    ASSERT_FALSE(pipe.path().empty()) << pipe.whyNot();
    const int32_t handle = hostOpen(pipe.path().c_str(), HOST_OPEN_READ_FLAGS, HOST_OPEN_READ_MODE);
    ASSERT_GE(handle, 0);
    ASSERT_TRUE(pipe.connect());
    ASSERT_TRUE(pipe.put("abcdef"));
    char got[4];
    ASSERT_EQ(hostRead(handle, got, 4), 4);
    EXPECT_EQ(std::string(got, 4), "abcd");
    EXPECT_LT(hostSeek(handle, 0, HOST_SEEK_CUR), 0);
    ASSERT_EQ(hostRead(handle, got, 4), 2);
    EXPECT_EQ(std::string(got, 2), "ef");
    hostClose(handle);
}

} // namespace
