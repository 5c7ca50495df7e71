// The row reader reads the usual "0xNN," straight from the line; this
// checks it against the plain rule, value by value through xbmParseInteger,
// on generated text that mixes usual values with every way of leaving them.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/xbm_status.h"
#include "memory_file.h"
#include "plain_row_reader.h"
#include "read/xbm_read.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Array text made mostly of usual values, with the variants a fast path
// could get wrong: other digit counts, case, blanks and missing commas,
// values cut by line ends, words, comments and stray numbers.
std::string arrayText(std::mt19937 *random, bool wide, size_t pieces)
{
    static const char *const kDigits = "0123456789abcdefABCDEF";
    // Draws through the pointer, so the caller's generator moves on and each trial gets new text.
    auto pick = [random](uint32_t n) { return static_cast<uint32_t>((*random)() % n); };
    auto hex = [&](int count) {
        std::string s;
        // 22 is the length of kDigits: ten digits and the letters a to f in both cases.
        for (int i = 0; i < count; ++i)
            s += kDigits[pick(22)];
        return s;
    };
    const int usualDigits = wide ? 4 : 2;
    std::string text = " ";
    for (size_t i = 0; i < pieces; ++i) {
        // The 40 kinds serve as weights: 24 of them, 60 percent, give a usual value, with an
        // upper-case 0X in one of eight. The rest share out the exceptions, so that most rows mix
        // both.
        const uint32_t kind = pick(40);
        if (kind < 24)
            text += (pick(8) == 0 ? "0X" : "0x") + hex(usualDigits) + ",";
        else if (kind < 26)
            text += "0x" + hex(1 + static_cast<int>(pick(8))) + ",";
        else if (kind < 28)
            text += "0x" + hex(usualDigits) + (pick(2) ? " ," : " ");
        else if (kind < 29)
            text += "0x" + hex(usualDigits) + "\n";
        else if (kind < 30)
            text += "0x" + hex(usualDigits) + " 0x" + hex(usualDigits) + ",";
        else if (kind < 31)
            text += std::to_string(pick(70000)) + ",";
        else if (kind < 32)
            text += "-" + std::to_string(pick(300)) + ",";
        else if (kind < 33)
            text += "0" + std::to_string(pick(777)) + ",";
        else if (kind < 34)
            text += pick(2) ? "foo," : "/* c */ ";
        else if (kind < 35)
            text += pick(2) ? "0x," : "0xg1,";
        else if (kind < 36)
            text += pick(2) ? "};\n" : "{";
        else if (kind < 38)
            text += pick(3) == 0 ? "\r\n" : "\n ";
        else
            text += pick(2) ? " " : "\t";
    }
    return text;
}

TEST(RowReaderAgreement, FastAndPlainReadingsAgree)
{
    // The fixed seed makes every run of a build repeat the same trials, so the trial number in a
    // failure message is enough to find the case again.
    std::mt19937 random(20261222);
    for (int trial = 0; trial < 3000; ++trial) {
        const bool wide = trial % 2 == 0;
        // Widths run from 1 to 90, so rows of different lengths end at different points among the
        // generated pieces.
        const int32_t width = 1 + static_cast<int32_t>(random() % 90);
        const std::string text = arrayText(&random, wide, 40 + random() % 120);
        const int32_t rowBytes = xbmRowBytes(width);
        XbmHeader header{};
        header.width = width;

        std::vector<Bytes> plainRows;
        std::vector<int64_t> plainPositions;
        int32_t plainStatus = FLT_SUCCESS;
        int32_t handle = memkernel::openBytes(text);
        // The plain reader goes first and sets the expectation: each good row, the file position
        // after it, and the status that ended the reading. The limit of 200 rows bounds the loop
        // even if no read fails.
        while (plainStatus == FLT_SUCCESS && plainRows.size() < 200) {
            Bytes row;
            plainStatus = plainrows::readRow(handle, rowBytes, wide, &row);
            if (plainStatus == FLT_SUCCESS) {
                plainRows.push_back(row);
                plainPositions.push_back(memkernel::position(handle));
            }
        }

        // Opens the text afresh, so the second reading starts from its beginning.
        handle = memkernel::openBytes(text);
        // Goes one past the good rows to compare the failing status as well: after 3 plain rows,
        // calls 0 to 2 must match them and call 3 must fail the same way. At 200 rows there is no
        // failure to compare, and i < 200 leaves out the extra call.
        for (size_t i = 0; i <= plainRows.size() && i < 200; ++i) {
            // Filled with 0xEE so that a byte the reader leaves unwritten shows up as a
            // difference, unless the expected byte happens to be 0xEE.
            Bytes row(static_cast<size_t>(rowBytes), 0xEE);
            const int32_t status = xbmReadRow(handle, &header, row.data(), rowBytes, wide ? 0 : 1);
            if (i == plainRows.size()) {
                ASSERT_EQ(status, plainStatus) << "trial " << trial << " row " << i << "\n" << text;
                break;
            }
            ASSERT_EQ(status, FLT_SUCCESS) << "trial " << trial << " row " << i << "\n" << text;
            ASSERT_EQ(row, plainRows[i]) << "trial " << trial << " row " << i << "\n" << text;
            // Equal bytes are not enough: the next row starts where this one stopped, so both
            // readers must have consumed exactly the same text.
            ASSERT_EQ(memkernel::position(handle), plainPositions[i])
                << "trial " << trial << " row " << i << "\n" << text;
        }
    }
}

} // namespace
