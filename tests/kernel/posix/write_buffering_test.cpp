// SPDX-License-Identifier: MIT
// Host-requested write buffering in the POSIX kernel: off unless asked for,
// flushed at every point it promises, and no failure lost, through a full
// device (a node with /dev/full's numbers, made in the test's own folder).
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "file_bytes.h"
#include "host/host_kernel.h"
#include "kernel/host_write_buffering.h"
#include "scratch_folder.h"

namespace {

using kerneltest::fileBytes;

// Drives the host file calls on handles opened with a chosen buffer size and checks their results
// in two further ways: what fileBytes finds in the file through a second opening, and what
// hostTakeWriteFailure reports for the thread. Order matters: a handle takes its buffering from
// the setting in force when it is opened, so hostBufferWrites has to come before hostOpen. Tests
// on ordinary files look for waiting bytes before and after a flush. Those on the full device
// check that a failed flush is reported once, whether a write, a seek, a read or hostClose caused
// it.
int32_t openForWriting(const std::string &path)
{
    return hostOpen(path.c_str(), HOST_OPEN_WRITE_FLAGS, HOST_OPEN_WRITE_MODE);
}

// Returns hostWrite's count, which callers compare with the length of text; a smaller count is a
// short write.
int32_t writeText(int32_t handle, const std::string &text)
{
    return hostWrite(handle, text.data(), static_cast<uint32_t>(text.size()));
}

// Each test starts and ends with buffering off and no failure kept on the
// thread gtest runs it on.
class WriteBuffering : public ::testing::Test {
  protected:
    // Taking a failure also clears it, so the null call discards whatever an earlier test left on
    // this thread. A failed assertion here keeps gtest from running the test body.
    void SetUp() override
    {
        ASSERT_FALSE(scratch.path().empty());
        hostBufferWrites(0);
        hostTakeWriteFailure(nullptr);
    }
    void TearDown() override
    {
        hostBufferWrites(0);
        hostTakeWriteFailure(nullptr);
    }
    ScratchFolder scratch;
};

TEST_F(WriteBuffering, OffByDefault)
{
    // A thread that never asked: each write is in the file when hostWrite
    // returns, as another descriptor sees before the handle is closed.
    const std::string path = scratch.file("plain");
    // Filled only by the new thread and read only after join, so it needs no lock.
    std::string problems;
    // A new thread is needed because SetUp has already called hostBufferWrites on gtest's own
    // thread, which therefore no longer shows the default.
    std::thread fresh([&] {
        const int32_t handle = openForWriting(path);
        std::string expected;
        for (const std::string piece : {"#define", " a_width 8\n", "x"}) {
            expected += piece;
            if (writeText(handle, piece) != static_cast<int32_t>(piece.size()) || fileBytes(path) != expected)
                problems += "after \"" + piece + "\" the file holds \"" + fileBytes(path) + "\"; ";
        }
        hostClose(handle);
        if (hostTakeWriteFailure(nullptr) != 0)
            problems += "a failure was kept";
    });
    fresh.join();
    EXPECT_EQ(problems, "");
}

TEST_F(WriteBuffering, WaitingBytesReachTheFileAtEveryFlushPoint)
{
    struct FlushPoint {
        const char *name;
        std::function<void(int32_t handle)> call;
        std::string fileAfter; // after "0123456789" was written with room for 16
    };
    // Declared outside the table because the read's lambda captures it by reference and runs
    // later, in the loop. That read starts at position 10, the end of the file, so it returns 0
    // bytes but must still flush.
    char got[4] = {};
    const FlushPoint points[] = {
        {"a position query", [](int32_t h) { EXPECT_EQ(hostSeek(h, 0, HOST_SEEK_CUR), 10); }, "0123456789"},
        {"a seek from the start", [](int32_t h) { EXPECT_EQ(hostSeek(h, 3, HOST_SEEK_SET), 3); },
         "0123456789"},
        {"a read", [&](int32_t h) { EXPECT_EQ(hostRead(h, got, 4), 0); }, "0123456789"},
        {"hostClose", [](int32_t h) { hostClose(h); }, "0123456789"},
        // 10 + 7 bytes: the buffer fills at 16 and is sent; "g" waits.
        {"a full buffer", [](int32_t h) { EXPECT_EQ(writeText(h, "abcdefg"), 7); }, "0123456789abcdef"},
    };
    for (const FlushPoint &point : points) {
        SCOPED_TRACE(point.name);
        const std::string path = scratch.file("flush");
        hostBufferWrites(16);
        const int32_t handle = openForWriting(path);
        ASSERT_GE(handle, 0);
        ASSERT_EQ(writeText(handle, "0123456789"), 10);
        // Ten bytes leave room in a buffer of 16, so nothing has been sent. From the second round
        // on, this also shows that opening emptied the file the round before left under the same
        // name.
        EXPECT_EQ(fileBytes(path), "");
        point.call(handle);
        EXPECT_EQ(fileBytes(path), point.fileAfter);
        // The hostClose case has already closed the handle, and its number must not be closed
        // twice.
        if (std::string(point.name) != "hostClose")
            hostClose(handle);
        // Only the first ten bytes are compared, because after the full-buffer case the closed
        // file also holds the text written by that case.
        EXPECT_EQ(fileBytes(path).substr(0, 10), "0123456789");
        EXPECT_EQ(hostTakeWriteFailure(nullptr), 0);
    }
}

TEST_F(WriteBuffering, ReadsSeeTheBytesWritten)
{
    const std::string path = scratch.file("mixed");
    hostBufferWrites(4096);
    const int32_t handle = openForWriting(path);
    ASSERT_GE(handle, 0);
    ASSERT_EQ(hostSeek(handle, 0, HOST_SEEK_SET), 0);
    ASSERT_EQ(writeText(handle, "hello world"), 11);
    char got[16] = {};
    ASSERT_EQ(hostSeek(handle, 6, HOST_SEEK_SET), 6);
    // Sixteen bytes are asked for, but only 5 lie between position 6 and the end at 11.
    ASSERT_EQ(hostRead(handle, got, sizeof got), 5);
    EXPECT_EQ(std::string(got, 5), "world");
    ASSERT_EQ(hostSeek(handle, 0, HOST_SEEK_SET), 0);
    ASSERT_EQ(writeText(handle, "J"), 1);
    // The read flushes "J" first and goes on from just after it.
    ASSERT_EQ(hostRead(handle, got, 4), 4);
    EXPECT_EQ(std::string(got, 4), "ello");
    // The read left the position at 5, the space in "Jello world". The "!" must replace that
    // space, wherever reading ahead may have left the descriptor, and the position becomes 6.
    ASSERT_EQ(writeText(handle, "!"), 1);
    EXPECT_EQ(hostSeek(handle, 0, HOST_SEEK_CUR), 6);
    hostClose(handle);
    EXPECT_EQ(fileBytes(path), "Jello!world");
    EXPECT_EQ(hostTakeWriteFailure(nullptr), 0);
}

// Random writes (some larger than the buffer), seeks (some past the end,
// which leaves a hole of zero bytes once written past), position queries
// and reads on one handle, checked against a model of the file. Returns
// the first difference, or an empty string.
std::string wanderWritingAndCompare(const std::string &path, uint32_t bufferSize, uint32_t seed)
{
    std::mt19937 random(seed);
    hostBufferWrites(bufferSize);
    const int32_t handle = openForWriting(path);
    // The handle keeps the size it was opened with, so the setting can be reset at once, and no
    // return path leaves the thread buffering.
    hostBufferWrites(0);
    if (handle < 0)
        return "open failed";
    // model holds what the file should contain once flushed, including bytes still waiting in the
    // buffer. position is where the handle should stand, and may lie past the end of model after a
    // seek.
    std::string model;
    size_t position = 0;
    std::string problem;
    std::vector<char> buffer(6000);
    for (int step = 0; step < 3000 && problem.empty(); ++step) {
        const uint32_t choice = random() % 10;
        if (choice < 4) {
            // About one write in eight is drawn from 1 to 5000 bytes, which can exceed a 4096-byte
            // buffer; the others stay within 300.
            const size_t size = random() % 8 == 0 ? 1 + random() % 5000 : 1 + random() % 300;
            std::string piece(size, '\0');
            for (char &c : piece)
                c = static_cast<char>('a' + random() % 26);
            if (writeText(handle, piece) != static_cast<int32_t>(size))
                problem = "short write";
            // Writing past the end fills the gap with zeros. With 10 bytes in model, position 15
            // and size 3, it grows to 18: bytes 10 to 14 are zero and the piece replaces 15 to 17.
            if (model.size() < position + size)
                model.resize(position + size, '\0');
            model.replace(position, size, piece);
            position += size;
        } else if (choice < 6) {
            // Targets run up to 49 bytes past the end, so some later writes leave a hole and some
            // later reads find nothing.
            const int32_t to = static_cast<int32_t>(random() % (model.size() + 50));
            if (hostSeek(handle, to, HOST_SEEK_SET) != to)
                problem = "seek";
            position = static_cast<size_t>(to);
        } else if (choice < 7) {
            if (hostSeek(handle, 0, HOST_SEEK_CUR) != static_cast<int32_t>(position))
                problem = "position query";
        } else {
            // At most 6000, the size of buffer, so a read cannot overrun it.
            const uint32_t count = 1 + random() % (random() % 4 == 0 ? 6000 : 400);
            const int32_t got = hostRead(handle, buffer.data(), count);
            // Past the end nothing is left, so want is 0 and the position stays put. The
            // comparison below clamps its start to the model's size because string::compare throws
            // when the start lies beyond it.
            const size_t left = position < model.size() ? model.size() - position : 0;
            const size_t want = left < count ? left : count;
            if (got != static_cast<int32_t>(want))
                problem = "read count " + std::to_string(got) + " for " + std::to_string(want);
            else if (model.compare(position < model.size() ? position : model.size(), want, buffer.data(),
                                   want) != 0)
                problem = "read bytes";
            position += want;
        }
        if (!problem.empty())
            problem += " at step " + std::to_string(step);
    }
    // Closing comes before the final comparison because the last writes may still be waiting in
    // the buffer.
    hostClose(handle);
    if (problem.empty() && fileBytes(path) != model)
        problem = "the closed file differs from the model";
    return problem;
}

TEST_F(WriteBuffering, RandomCallsMatchAModelOfTheFile)
{
    // The sizes run from no buffering, through buffers smaller than many of the writes, to 65536,
    // which holds more than ten of the largest. The runs share one file name, so each open has to
    // empty the file to match a model that starts empty.
    for (const uint32_t bufferSize : {0u, 1u, 7u, 100u, 4096u, 65536u}) {
        for (uint32_t seed = 1; seed <= 3; ++seed) {
            EXPECT_EQ(wanderWritingAndCompare(scratch.file("model"), bufferSize, seed), "")
                << "buffer " << bufferSize << ", seed " << seed;
        }
    }
    EXPECT_EQ(hostTakeWriteFailure(nullptr), 0);
}

TEST_F(WriteBuffering, OnlyHandlesOpenedAfterTheCallAreBuffered)
{
    const int32_t before = openForWriting(scratch.file("before"));
    hostBufferWrites(4096);
    const int32_t during = openForWriting(scratch.file("during"));
    hostBufferWrites(0);
    const int32_t after = openForWriting(scratch.file("after"));
    ASSERT_GE(before, 0);
    ASSERT_GE(during, 0);
    ASSERT_GE(after, 0);
    // The thread's setting is 0 again by now, yet "during" still holds its bytes back: the size
    // belongs to the handle, not to the moment of writing.
    for (const int32_t handle : {before, during, after})
        ASSERT_EQ(writeText(handle, "xyz"), 3);
    EXPECT_EQ(fileBytes(scratch.file("before")), "xyz");
    EXPECT_EQ(fileBytes(scratch.file("during")), "");
    EXPECT_EQ(fileBytes(scratch.file("after")), "xyz");
    for (const int32_t handle : {before, during, after})
        hostClose(handle);
    EXPECT_EQ(fileBytes(scratch.file("during")), "xyz");
}

TEST_F(WriteBuffering, FailuresOfUnbufferedWritesAreKeptToo)
{
    // A read-only handle refuses writes: no device needed.
    const std::string path = scratch.file("read_only");
    // Nothing has the name yet, so the next line creates the empty file that the read-only open
    // needs.
    ASSERT_EQ(fileBytes(path), "<unreadable>");
    hostClose(openForWriting(path));
    const int32_t handle = hostOpen(path.c_str(), HOST_OPEN_READ_FLAGS, HOST_OPEN_READ_MODE);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(writeText(handle, "x"), 0);
    EXPECT_EQ(writeText(handle, "yz"), 0);
    hostClose(handle);
    // Starts at a value neither check expects, so both EBADF and the later 0 must have been stored
    // by the call. Two writes failed, but one call takes the failure and the next finds none.
    int32_t error = -1;
    EXPECT_EQ(hostTakeWriteFailure(&error), 1);
    EXPECT_EQ(error, EBADF);
    // Asking cleared it; a null pointer may be passed.
    EXPECT_EQ(hostTakeWriteFailure(&error), 0);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(hostTakeWriteFailure(nullptr), 0);
}

TEST_F(WriteBuffering, EachThreadHasItsOwnSettingAndFailures)
{
    const std::string path = scratch.file("shared_name");
    hostClose(openForWriting(path));
    // Set before the other thread starts, so a setting shared between threads would make that
    // thread's write wait.
    hostBufferWrites(4096);
    std::string otherThread;
    std::thread other([&] {
        // This thread never asked for buffering, whatever the main thread did.
        const int32_t handle = openForWriting(scratch.file("other"));
        if (writeText(handle, "abc") != 3 || fileBytes(scratch.file("other")) != "abc")
            otherThread += "its write waited; ";
        hostClose(handle);
        // Its failure is its own.
        const int32_t readOnly = hostOpen(path.c_str(), HOST_OPEN_READ_FLAGS, HOST_OPEN_READ_MODE);
        writeText(readOnly, "x");
        hostClose(readOnly);
        int32_t error = 0;
        if (hostTakeWriteFailure(&error) != 1 || error != EBADF)
            otherThread += "its failure was not kept; ";
    });
    other.join();
    EXPECT_EQ(otherThread, "");
    EXPECT_EQ(hostTakeWriteFailure(nullptr), 0) << "the other thread's failure reached this one";
    // Opened without asking again: the empty file below shows that the 4096 set earlier outlived
    // the other thread.
    const int32_t handle = openForWriting(scratch.file("mine"));
    ASSERT_EQ(writeText(handle, "abc"), 3);
    EXPECT_EQ(fileBytes(scratch.file("mine")), "") << "this thread's setting was lost";
    hostClose(handle);
}

// A full device inside the scratch folder: every write to it fails with
// ENOSPC.
class FullDevice : public WriteBuffering {
  protected:
    void SetUp() override
    {
        WriteBuffering::SetUp();
        path = scratch.file("full");
        std::string whyNot;
        // Skipping in SetUp keeps the test body from running, so the tests below can rely on path
        // being a full device.
        if (!makeFullDevice(path, whyNot))
            GTEST_SKIP() << whyNot << "; the full-device tests need one";
    }
    std::string path;
};

TEST_F(FullDevice, AWriteSmallerThanTheBufferFailsAtClose)
{
    // The call sequence of a small save: seek to 0, the header, one row.
    hostBufferWrites(4096);
    const int32_t handle = openForWriting(path);
    ASSERT_GE(handle, 0);
    ASSERT_EQ(hostSeek(handle, 0, HOST_SEEK_SET), 0);
    // Together the two writes come to 150 bytes, well under 4096, so both report success although
    // the device can take nothing.
    EXPECT_EQ(writeText(handle, std::string(100, 'h')), 100);
    EXPECT_EQ(writeText(handle, std::string(50, 'r')), 50);
    EXPECT_EQ(hostTakeWriteFailure(nullptr), 0) << "nothing was sent yet";
    hostClose(handle);
    int32_t error = 0;
    EXPECT_EQ(hostTakeWriteFailure(&error), 1);
    EXPECT_EQ(error, ENOSPC);
    EXPECT_EQ(hostTakeWriteFailure(&error), 0);
}

TEST_F(FullDevice, AWriteThatFillsTheBufferComesBackShort)
{
    hostBufferWrites(4096);
    const int32_t handle = openForWriting(path);
    ASSERT_GE(handle, 0);
    // Four pieces make 4000 bytes and leave room for 96, so the fifth cannot fit whole and forces
    // a flush.
    const std::string piece(1000, 'v');
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(writeText(handle, piece), 1000) << "piece " << i << " fits the buffer";
    // The fifth fills the buffer, whose flush fails: none of it reached the
    // device.
    EXPECT_EQ(writeText(handle, piece), 0);
    int32_t error = 0;
    // Taking the failure here clears it, so the one found after the larger write must come from
    // that write.
    EXPECT_EQ(hostTakeWriteFailure(&error), 1);
    EXPECT_EQ(error, ENOSPC);
    // A write larger than the buffer goes to the system at once.
    EXPECT_EQ(writeText(handle, std::string(5000, 'w')), 0);
    EXPECT_EQ(hostTakeWriteFailure(&error), 1);
    EXPECT_EQ(error, ENOSPC);
    hostClose(handle);
    // A failed flush drops its bytes; if they were kept, hostClose would try them again and leave
    // another failure.
    EXPECT_EQ(hostTakeWriteFailure(nullptr), 0) << "nothing was left waiting for hostClose";
}

TEST_F(FullDevice, UnbufferedWritesFailInHostWriteAndAreKept)
{
    // SetUp turned buffering off, so the write meets the device inside hostWrite. Its failure must
    // still be there after hostClose.
    const int32_t handle = openForWriting(path);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(writeText(handle, "abc"), 0);
    hostClose(handle);
    int32_t error = 0;
    EXPECT_EQ(hostTakeWriteFailure(&error), 1);
    EXPECT_EQ(error, ENOSPC);
}

TEST_F(FullDevice, AFailedFlushFailsTheSeekOrReadThatMadeIt)
{
    // Each round opens a new handle with three bytes waiting, so the seek and the read each meet a
    // first flush of their own.
    for (const bool bySeek : {true, false}) {
        SCOPED_TRACE(bySeek ? "hostSeek" : "hostRead");
        hostBufferWrites(4096);
        const int32_t handle = openForWriting(path);
        ASSERT_GE(handle, 0);
        ASSERT_EQ(writeText(handle, "abc"), 3);
        char got[4];
        if (bySeek)
            EXPECT_LT(hostSeek(handle, 0, HOST_SEEK_SET), 0);
        else
            EXPECT_EQ(hostRead(handle, got, sizeof got), -1);
        int32_t error = 0;
        EXPECT_EQ(hostTakeWriteFailure(&error), 1);
        EXPECT_EQ(error, ENOSPC);
        // The seek or read has already reported the lost bytes, so closing has nothing left to
        // send and adds no second failure.
        hostClose(handle);
        EXPECT_EQ(hostTakeWriteFailure(nullptr), 0);
    }
}

} // namespace
