// SPDX-License-Identifier: MIT
// Fails the k-th call of one kernel service, for every k until an operation
// completes without reaching the fault, and checks how the operation ends:
// the status, released handles and buffers, and the callbacks it still makes.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "common/xbm_status.h"
#include "host_calls.h"
#include "kernel/memory/memory_kernel.h"
#include "read/xbm_read.h"

namespace {

using memkernel::Service;

constexpr int kMaxFaults = 20000; // far beyond any fixture's call count

const char *serviceName(Service service)
{
    switch (service) {
    case Service::open:
        return "hostOpen";
    case Service::read:
        return "hostRead";
    case Service::seek:
        return "hostSeek";
    case Service::write:
        return "hostWrite";
    case Service::alloc:
        return "hostAlloc";
    default:
        return "other";
    }
}

const Service kServices[] = {Service::alloc, Service::read, Service::seek, Service::open, Service::write};

// The size must agree with the text's own defines: the load test passes it to fltLoad and expects
// height rows back.
struct ReadFixture {
    const char *name;
    std::string text;
    int32_t width;
    int32_t height;
};

// Byte c of row r is r * 37 + c * 11 + 1, cut to 8 bits: row 1, byte 2 is 60. Neighbouring bytes
// and rows differ, so a swapped or repeated one shows. The row length rounds up to whole bytes, 20
// pixels taking 3.
hostcalls::Rows patternRows(int32_t width, int32_t height)
{
    hostcalls::Rows rows;
    const int32_t rowBytes = (width + 7) / 8;
    for (int32_t r = 0; r < height; ++r) {
        hostcalls::Row row;
        for (int32_t c = 0; c < rowBytes; ++c)
            row.push_back(static_cast<uint8_t>(r * 37 + c * 11 + 1));
        rows.push_back(row);
    }
    return rows;
}

std::vector<ReadFixture> readFixtures()
{
    std::vector<ReadFixture> fixtures;
    fixtures.push_back({"plain", hostcalls::xbmText("img", 16, 2, patternRows(16, 2)), 16, 2});
    // 16-bit values, a brace on the line after the declaration, comments,
    // a hot spot and an odd row length.
    fixtures.push_back({"wide",
                        "/* made by hand */\n#define w_width 20\n#define w_height 2\n#define w_x_hot 1\n"
                        "static unsigned short w_bits[] =\n  {\n 0x0003, 0x01ff, /* next row */\n"
                        " 0x8001, 0xffff };\n",
                        20, 2});
    // Every value on one line far longer than a line read: the line reader
    // cuts it at commas.
    std::string longLine = "#define l_width 64\n#define l_height 12\nstatic char l_bits[] = {";
    // 96 values are 12 rows of 8 bytes, as 64x12 needs. The number runs from 10 to 99 and starts
    // again, so it always has two digits and each entry takes six characters, 576 in all. The
    // digits follow 0x, so the first value is 0x10, which is 16.
    for (int i = 0; i < 96; ++i)
        longLine += " 0x" + std::to_string(10 + i % 90) + ",";
    longLine += " };\n";
    fixtures.push_back({"long_line", longLine, 64, 12});
    return fixtures;
}

struct SaveFixture {
    const char *name;
    hostcalls::SaveImage image;
};

std::vector<SaveFixture> saveFixtures()
{
    std::vector<SaveFixture> fixtures;
    hostcalls::SaveImage small;
    small.width = 10;
    small.height = 2;
    small.rows = {{0xFF, 0xC0}, {0x00, 0x40}};
    fixtures.push_back({"small", small});

    // 150 bytes a row: more than one staging buffer, rows written bottom up,
    // colours inverted.
    hostcalls::SaveImage wide;
    wide.width = 1200;
    wide.height = 3;
    wide.sourceOrientation = 1;
    wide.colourByte = 0;
    wide.rows = patternRows(1200, 3);
    fixtures.push_back({"wide_inverted", wide});

    // 146 bytes: the last row's closing text no longer fits its buffer.
    hostcalls::SaveImage edge;
    edge.width = 1168;
    edge.height = 2;
    edge.rows = patternRows(1168, 2);
    fixtures.push_back({"closing_split", edge});

    // Transposed: the row count is the width.
    hostcalls::SaveImage turned;
    turned.width = 5;
    turned.height = 9;
    turned.preparedOrientation = 5;
    // Five rows, one for each unit of the width, of two bytes each, which is enough for the 9
    // pixels of the height.
    turned.rows = patternRows(16, 5);
    fixtures.push_back({"transposed", turned});
    return fixtures;
}

// What the kernel must look like after any operation.
void expectKernelClean(Service service, bool reached)
{
    const memkernel::Stats &stats = memkernel::stats();
    EXPECT_EQ(stats.openHandles, 0);
    EXPECT_EQ(stats.liveAllocations, 0);
    EXPECT_EQ(stats.badFrees, 0);
    EXPECT_EQ(stats.badHandles, 0);
    // The failed call is counted among the allocations but gave nothing to free. With 3 calls of
    // which one failed, 2 frees must follow. When the fault was not reached, the two counts must
    // be equal.
    const int failedAllocs = service == Service::alloc && reached ? 1 : 0;
    EXPECT_EQ(stats.calls[static_cast<int>(Service::alloc)] - failedAllocs,
              stats.calls[static_cast<int>(Service::free)]);
}

// The number of hostSeek calls xbmReadHeader makes on the file: its last one
// puts the position back, and the reader does not examine its result.
int headerSeeks(const std::string &text)
{
    memkernel::reset();
    memkernel::putFile("f.xbm", text);
    const int32_t handle = hostOpen("f.xbm", HOST_OPEN_READ_FLAGS, HOST_OPEN_READ_MODE);
    XbmHeader header{};
    EXPECT_EQ(xbmReadHeader(handle, &header), FLT_SUCCESS);
    hostClose(handle);
    return memkernel::calls(Service::seek);
}

bool isPrefix(const std::string &prefix, const std::string &whole)
{
    return prefix.size() <= whole.size() && whole.compare(0, prefix.size(), prefix) == 0;
}

bool isRowPrefix(const hostcalls::Rows &part, const hostcalls::Rows &whole)
{
    // The size test must come first: std::equal is given no end for whole and would read beyond it
    // if part were longer.
    return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

// A run without faults gives the reference record. Then each service is failed at its first call,
// its second and so on, and every run must either match that record or end with the status
// expected for that call and leave the caller's record untouched.
TEST(FaultInjection, InfoEndsWithTheFailureStatusAndReleasesEverything)
{
    for (const ReadFixture &fixture : readFixtures()) {
        // The sniff's seek comes first, then the header reader's seeks.
        const int restoreSeek = 1 + headerSeeks(fixture.text);
        memkernel::reset();
        memkernel::putFile("f.xbm", fixture.text);
        const hostcalls::InfoResult clean = hostcalls::describe("f.xbm");
        ASSERT_EQ(clean.status, FLT_SUCCESS) << fixture.name;
        // The expected statuses below rest on this position. If the file needs 3 header seeks, the
        // restoring one is number 4, and a seek added elsewhere in fltInfo stops the test here
        // instead of shifting the cases silently.
        ASSERT_EQ(memkernel::calls(Service::seek), restoreSeek) << fixture.name;

        for (Service service : kServices) {
            if (service == Service::open)
                continue; // the host opens the file for fltInfo
            int k = 1;
            // k counts calls from 1. A service called 3 times fails in rounds 1 to 3, and round 4
            // completes and leaves the loop with k at 4. A service that is not called leaves it
            // with k still at 1.
            for (; k < kMaxFaults; ++k) {
                SCOPED_TRACE(std::string(fixture.name) + " " + serviceName(service) +
                             " k=" + std::to_string(k));
                // The kernel's state is shared by all rounds, so each one starts with a reset and
                // arms the fault last, just before the operation whose calls k counts.
                memkernel::reset();
                memkernel::putFile("f.xbm", fixture.text);
                memkernel::failCall(service, k);
                const hostcalls::InfoResult got = hostcalls::describe("f.xbm");
                const bool reached = memkernel::faultReached();
                expectKernelClean(service, reached);
                if (!reached) {
                    EXPECT_EQ(got.status, FLT_SUCCESS);
                    // The whole record is compared byte by byte, so a difference in a field the
                    // test does not name is caught too.
                    EXPECT_EQ(memcmp(&got.info, &clean.info, sizeof got.info), 0);
                    break;
                }
                int32_t expected = FLT_SUCCESS;
                if (service == Service::alloc)
                    expected = k == 1 ? FLT_SUCCESS : FLT_ERR_TEXT_MEMORY; // the sniff's buffer is optional
                else if (service == Service::read)
                    expected = k == 1 ? FLT_SUCCESS : FLT_ERR_READ; // the sniff ignores its read
                else if (service == Service::seek)
                    expected = k == 1 || k == restoreSeek ? FLT_SUCCESS : FLT_ERR_SEEK;
                EXPECT_EQ(got.status, expected);
                if (got.status == FLT_SUCCESS)
                    EXPECT_EQ(memcmp(&got.info, &clean.info, sizeof got.info), 0);
                else
                    EXPECT_TRUE(got.infoUntouched);
            }
            // Reaching the bound means that no round completed without the fault, so the operation
            // keeps calling the service without end or the fault is reported wrongly.
            EXPECT_LT(k, kMaxFaults);
            // Getting the info needs no write, so for that service the loop may end at k = 1. For
            // the others, k = 1 would mean the fixture exercised nothing.
            if (service != Service::write) {
                EXPECT_GT(k, 1) << serviceName(service) << " was never reached";
            }
        }
    }
}

// Works as the fltInfo test does, but rows are handed over while the file is still being read, so
// a failing load may already have delivered some. Those must be the first rows of the clean run,
// unchanged and in the same order.
TEST(FaultInjection, LoadEndsWithTheFailureStatusAndReleasesEverything)
{
    for (const ReadFixture &fixture : readFixtures()) {
        // No sniff comes before the header here, so the count is used without the extra 1 that the
        // fltInfo test adds.
        const int restoreSeek = headerSeeks(fixture.text);
        memkernel::reset();
        memkernel::putFile("f.xbm", fixture.text);
        const hostcalls::LoadResult clean = hostcalls::load("f.xbm", fixture.width, fixture.height);
        ASSERT_EQ(clean.status, FLT_SUCCESS) << fixture.name;
        ASSERT_EQ(clean.rows.size(), static_cast<size_t>(fixture.height)) << fixture.name;

        for (Service service : kServices) {
            int k = 1;
            for (; k < kMaxFaults; ++k) {
                SCOPED_TRACE(std::string(fixture.name) + " " + serviceName(service) +
                             " k=" + std::to_string(k));
                memkernel::reset();
                memkernel::putFile("f.xbm", fixture.text);
                memkernel::failCall(service, k);
                // Passing faultReached lets the host side notice which callbacks come after the
                // fault; callbacksAfterFault is checked below.
                const hostcalls::LoadResult got =
                    hostcalls::load("f.xbm", fixture.width, fixture.height, memkernel::faultReached);
                const bool reached = memkernel::faultReached();
                expectKernelClean(service, reached);
                EXPECT_FALSE(got.badCallbackArguments);
                EXPECT_TRUE(isRowPrefix(got.rows, clean.rows));
                if (!reached) {
                    EXPECT_EQ(got.status, FLT_SUCCESS);
                    EXPECT_EQ(got.rows, clean.rows);
                    break;
                }
                int32_t expected = FLT_SUCCESS;
                if (service == Service::open)
                    expected = FLT_ERR_OPEN;
                else if (service == Service::alloc)
                    expected = k == 1 ? FLT_ERR_TEXT_MEMORY : FLT_ERR_ROW_MEMORY; // image name, then row
                else if (service == Service::read)
                    expected = FLT_ERR_READ;
                else if (service == Service::seek)
                    expected = k == restoreSeek ? FLT_SUCCESS : FLT_ERR_SEEK;
                EXPECT_EQ(got.status, expected);
                if (got.status == FLT_SUCCESS) {
                    EXPECT_EQ(got.rows, clean.rows);
                } else {
                    EXPECT_EQ(got.callbacksAfterFault, 0);
                    // Strictly fewer: a load that has delivered every row must not report a
                    // failure afterwards.
                    EXPECT_LT(got.rows.size(), clean.rows.size());
                }
            }
            EXPECT_LT(k, kMaxFaults);
            if (service != Service::write) {
                EXPECT_GT(k, 1) << serviceName(service) << " was never reached";
            }
        }
    }
}

// Compares the file left by each failed save with the text of a clean one. Unlike the read tests
// there is no tolerated call: every fault that is reached must give its service's status, whatever
// k is.
TEST(FaultInjection, SaveEndsWithTheFailureStatusAndStillFinishes)
{
    for (const SaveFixture &fixture : saveFixtures()) {
        memkernel::reset();
        const hostcalls::SaveResult clean = hostcalls::save("out.xbm", fixture.image);
        ASSERT_EQ(clean.status, FLT_SUCCESS) << fixture.name;
        const std::string cleanText = memkernel::fileContents("out.xbm");
        // Checks the clean run's row order first, since the fixtures differ in orientation and the
        // later rounds compare only the text.
        ASSERT_EQ(clean.rowOrder, hostcalls::savedRowOrder(fixture.image)) << fixture.name;

        for (Service service : kServices) {
            int k = 1;
            for (; k < kMaxFaults; ++k) {
                SCOPED_TRACE(std::string(fixture.name) + " " + serviceName(service) +
                             " k=" + std::to_string(k));
                memkernel::reset();
                memkernel::failCall(service, k);
                const hostcalls::SaveResult got =
                    hostcalls::save("out.xbm", fixture.image, memkernel::faultReached);
                const bool reached = memkernel::faultReached();
                expectKernelClean(service, reached);
                EXPECT_FALSE(got.badCallbackArguments);
                EXPECT_EQ(got.prepareCalls, 1);
                // Preparing and finishing must each happen exactly once in every round, even when
                // the file could not be opened, and finish must see what prepare set up.
                EXPECT_EQ(got.finishCalls, 1);
                EXPECT_TRUE(got.finishSawPrepared);
                const std::string text = memkernel::fileContents("out.xbm");
                if (!reached) {
                    EXPECT_EQ(got.status, FLT_SUCCESS);
                    EXPECT_EQ(text, cleanText);
                    break;
                }
                int32_t expected = FLT_SUCCESS;
                if (service == Service::open)
                    expected = FLT_ERR_OPEN;
                else if (service == Service::alloc)
                    expected = FLT_ERR_TEXT_MEMORY;
                else if (service == Service::seek)
                    expected = FLT_ERR_SEEK;
                else if (service == Service::write)
                    expected = FLT_ERR_WRITE;
                EXPECT_EQ(got.status, expected);
                EXPECT_EQ(got.callbacksAfterFault, 0);
                // What reached the file before the fault must be the beginning of the clean text,
                // and an empty file passes too. It must also be shorter, so a save cannot report
                // failure after writing everything.
                EXPECT_TRUE(isPrefix(text, cleanText));
                EXPECT_LT(text.size(), cleanText.size());
            }
            EXPECT_LT(k, kMaxFaults);
            // Saving needs no read, so only that service may end at k = 1; open, alloc, seek and
            // write must each be reached by every fixture.
            if (service != Service::read) {
                EXPECT_GT(k, 1) << serviceName(service) << " was never reached";
            }
        }
    }
}

} // namespace
