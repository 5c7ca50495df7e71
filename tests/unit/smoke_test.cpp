/*
 * Loads a small two-row image from the in-memory kernel through fltLoad and checks what reaches
 * the row callback. The callback finds its Received through the request's user data and appends to
 * it, and the test compares the rows and flags once the load returns.
 */
#include <gtest/gtest.h>

#include "common/xbm_status.h"
#include "entry/flt_entry.h"
#include "memory_kernel.h"

namespace {

struct Received {
    std::vector<std::vector<uint8_t>> rows;
    std::vector<int32_t> flags;
};

int32_t collectRow(uintptr_t user, BitmapDescriptor *, const uint8_t *row, int32_t flags, int32_t, int32_t,
                   uintptr_t)
{
    auto *r = reinterpret_cast<Received *>(user);
    // Copies exactly two bytes, the row length for width 16; another width needs another count
    // here.
    r->rows.emplace_back(row, row + 2);
    r->flags.push_back(flags);
    return FLT_SUCCESS;
}

TEST(Smoke, LoadsTwoRows)
{
    memkernel::reset();
    memkernel::putFile("a.xbm", "#define img_width 16\n#define img_height 2\n"
                                "static unsigned char img_bits[] = {\n 0x01, 0x80,\n 0xff, 0x00 };\n");
    BitmapDescriptor descriptor{};
    descriptor.width = 16;
    descriptor.height = 2;
    Received received;
    LoadRequest request{};
    request.path = "a.xbm";
    request.descriptor = &descriptor;
    request.rowCallback = collectRow;
    request.userData = reinterpret_cast<uintptr_t>(&received);
    ASSERT_EQ(fltLoad(&request), FLT_SUCCESS);
    ASSERT_EQ(received.rows.size(), 2u);
    // Each byte arrives with its bits reversed: 0x01 becomes 0x80.
    EXPECT_EQ(received.rows[0], (std::vector<uint8_t>{0x80, 0x01}));
    EXPECT_EQ(received.rows[1], (std::vector<uint8_t>{0xff, 0x00}));
    EXPECT_EQ(received.flags, (std::vector<int32_t>{7, 11}));
    EXPECT_EQ(memkernel::stats().openHandles, 0);
    EXPECT_EQ(memkernel::stats().liveAllocations, 0);
}

} // namespace
