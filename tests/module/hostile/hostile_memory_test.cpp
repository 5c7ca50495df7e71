// SPDX-License-Identifier: MIT
// Crafted XBM files, each with the result it must give, run through fltInfo
// and fltLoad on the in-memory kernel. Every run must end (descriptor heights
// are bounded or the file runs out) and leave no handle or buffer behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/xbm_status.h"
#include "host_calls.h"
#include "hostile_cases.h"
#include "kernel/memory/memory_kernel.h"

namespace {

using namespace hostile;

const std::string kGood = goodFile();

void expectKernelClean(const char *what)
{
    const memkernel::Stats &stats = memkernel::stats();
    EXPECT_EQ(stats.openHandles, 0) << what;
    EXPECT_EQ(stats.liveAllocations, 0) << what;
    EXPECT_EQ(stats.badFrees, 0) << what;
    EXPECT_EQ(stats.badHandles, 0) << what;
}

TEST(HostileFiles, GiveTheirResultsAndReleaseEverything)
{
    for (const HostileCase &c : hostileCases()) {
        SCOPED_TRACE(c.name);
        memkernel::reset();
        memkernel::putFile("h.xbm", c.text);
        const hostcalls::InfoResult info = hostcalls::describe("h.xbm");
        EXPECT_EQ(info.status, c.info.status);
        if (c.info.status == FLT_SUCCESS) {
            EXPECT_EQ(info.info.formatCode, 110);
            EXPECT_EQ(info.info.width, c.info.width);
            EXPECT_EQ(info.info.height, c.info.height);
            EXPECT_EQ(info.info.bitsPerPixel, 1);
            EXPECT_EQ(info.info.uncompressedSize, c.info.size);
        } else {
            EXPECT_TRUE(info.infoUntouched);
        }
        expectKernelClean("after fltInfo");

        for (const LoadCase &l : c.loads) {
            SCOPED_TRACE("descriptor " + std::to_string(l.width) + " x " + std::to_string(l.height));
            memkernel::reset();
            memkernel::putFile("h.xbm", c.text);
            const hostcalls::LoadResult got = hostcalls::load("h.xbm", l.width, l.height);
            EXPECT_EQ(got.status, l.status);
            EXPECT_EQ(got.rows.size(), l.rows);
            EXPECT_FALSE(got.badCallbackArguments);
            if (l.checkRows) {
                for (size_t r = 0; r < got.rows.size(); ++r)
                    ASSERT_EQ(got.rows[r], l.everyRow) << "row " << r;
            }
            expectKernelClean("after fltLoad");
        }
    }
}

// A byte outside printable ASCII anywhere in a line the readers use ends the
// call with FLT_ERR_BAD_CONTENT: in the header for fltInfo and fltLoad, in
// the values for fltLoad.
TEST(HostileFiles, ForbiddenByteInEveryPosition)
{
    const size_t dataStart = kGood.find('\n', kGood.find('{')) + 1;
    const uint8_t forbidden[] = {0x00, 0x01, 0x0B, 0x0C, 0x1F, 0x7F, 0x80, 0xC3, 0xFF};
    for (uint8_t byte : forbidden) {
        for (size_t at = 0; at < kGood.size(); ++at) {
            SCOPED_TRACE("byte " + std::to_string(byte) + " at " + std::to_string(at));
            std::string text = kGood;
            text[at] = static_cast<char>(byte);
            memkernel::reset();
            memkernel::putFile("h.xbm", text);
            const hostcalls::InfoResult info = hostcalls::describe("h.xbm");
            EXPECT_EQ(info.status, at < dataStart ? FLT_ERR_BAD_CONTENT : FLT_SUCCESS);
            const hostcalls::LoadResult got = hostcalls::load("h.xbm", 16, 2);
            EXPECT_EQ(got.status, FLT_ERR_BAD_CONTENT);
            expectKernelClean("after the calls");
        }
    }
}

// Every prefix of a good file fails cleanly or, once the last value has
// begun, loads; none keeps a handle or a buffer.
TEST(HostileFiles, EveryPrefixEndsCleanly)
{
    const std::string text = header("16", "3", "short") + "\n 0x0180, 0xff00,\n 0x1234 };\n";
    const size_t dataOffset = text.find('{') + 1;
    // "0" is already a value (octal zero), "0x" is none, "0x1" is one again.
    const size_t lastValue = text.find("0x1234");
    const auto loads = [&](size_t length) { return length == lastValue + 1 || length >= lastValue + 3; };
    for (size_t length = 0; length <= text.size(); ++length) {
        SCOPED_TRACE("prefix " + std::to_string(length));
        memkernel::reset();
        memkernel::putFile("h.xbm", text.substr(0, length));
        const hostcalls::InfoResult info = hostcalls::describe("h.xbm");
        EXPECT_EQ(info.status, length < dataOffset ? FLT_ERR_BAD_CONTENT : FLT_SUCCESS);
        const hostcalls::LoadResult got = hostcalls::load("h.xbm", 16, 3);
        EXPECT_EQ(got.status, loads(length) ? FLT_SUCCESS : FLT_ERR_BAD_CONTENT);
        expectKernelClean("after the calls");
    }
}

} // namespace
