// The row reader reads the usual "0xNN," straight from the line; this
// checks it against the plain rule, value by value through xbmParseInteger,
// on generated text that mixes usual values with every way of leaving them.
#include <gtest/gtest.h>

#include <string.h>

#include <random>
#include <string>
#include <vector>

#include "common/xbm_status.h"
#include "memory_file.h"
#include "read/xbm_read.h"

namespace {

using Bytes = std::vector<uint8_t>;

uint32_t reversed(uint32_t value, int bits)
{
    uint32_t r = 0;
    for (int bit = 0; bit < bits; ++bit)
        r |= ((value >> bit) & 1u) << (bits - 1 - bit);
    return r;
}

// One row the plain way: a number at the cursor is a value, anything else
// is skipped up to and past its comma, and a value without a comma after it
// on its line ends that line.
int32_t plainReadRow(int32_t handle, int32_t rowBytes, bool wide, Bytes *row)
{
    row->assign(static_cast<size_t>(rowBytes), 0);
    char line[XBM_LINE_BUFFER_SIZE];
    int32_t lineStart = 0;
    const char *cursor = line;
    bool needLine = true;
    bool commaAfterLast = false;
    for (int32_t c = 0; c < rowBytes;) {
        if (needLine) {
            const int32_t status = xbmReadLine(handle, line, XBM_LINE_BUFFER_SIZE, &lineStart);
            if (status != FLT_SUCCESS)
                return status;
            cursor = line;
            needLine = false;
        }
        const char *end = cursor;
        const auto value = static_cast<uint32_t>(xbmParseInteger(cursor, &end));
        const char *comma = strchr(cursor, ',');
        if (end == cursor) {
            if (comma != nullptr)
                cursor = comma + 1;
            else
                needLine = true;
            continue;
        }
        if (wide) {
            const uint32_t bits = reversed(value & 0xFFFFu, 16);
            (*row)[static_cast<size_t>(c)] = static_cast<uint8_t>(bits >> 8);
            if (c + 1 < rowBytes)
                (*row)[static_cast<size_t>(c) + 1] = static_cast<uint8_t>(bits);
        } else {
            (*row)[static_cast<size_t>(c)] = static_cast<uint8_t>(reversed(value & 0xFFu, 8));
        }
        commaAfterLast = comma != nullptr;
        if (comma != nullptr)
            cursor = comma + 1;
        else if (c < rowBytes - 1)
            needLine = true;
        c += wide ? 2 : 1;
    }
    if (commaAfterLast)
        hostSeek(handle, lineStart + static_cast<int32_t>(cursor - line), HOST_SEEK_SET);
    return FLT_SUCCESS;
}

// Array text made mostly of usual values, with the variants a fast path
// could get wrong: other digit counts, case, blanks and missing commas,
// values cut by line ends, words, comments and stray numbers.
std::string arrayText(std::mt19937 *random, bool wide, size_t pieces)
{
    static const char *const kDigits = "0123456789abcdefABCDEF";
    auto pick = [random](uint32_t n) { return static_cast<uint32_t>((*random)() % n); };
    auto hex = [&](int count) {
        std::string s;
        for (int i = 0; i < count; ++i)
            s += kDigits[pick(22)];
        return s;
    };
    const int usualDigits = wide ? 4 : 2;
    std::string text = " ";
    for (size_t i = 0; i < pieces; ++i) {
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
    std::mt19937 random(20261222);
    for (int trial = 0; trial < 3000; ++trial) {
        const bool wide = trial % 2 == 0;
        const int32_t width = 1 + static_cast<int32_t>(random() % 90);
        const std::string text = arrayText(&random, wide, 40 + random() % 120);
        const int32_t rowBytes = xbmRowBytes(width);
        XbmHeader header{};
        header.width = width;

        std::vector<Bytes> plainRows;
        std::vector<int64_t> plainPositions;
        int32_t plainStatus = FLT_SUCCESS;
        int32_t handle = memkernel::openBytes(text);
        while (plainStatus == FLT_SUCCESS && plainRows.size() < 200) {
            Bytes row;
            plainStatus = plainReadRow(handle, rowBytes, wide, &row);
            if (plainStatus == FLT_SUCCESS) {
                plainRows.push_back(row);
                plainPositions.push_back(memkernel::position(handle));
            }
        }

        handle = memkernel::openBytes(text);
        for (size_t i = 0; i <= plainRows.size() && i < 200; ++i) {
            Bytes row(static_cast<size_t>(rowBytes), 0xEE);
            const int32_t status = xbmReadRow(handle, &header, row.data(), rowBytes, wide ? 0 : 1);
            if (i == plainRows.size()) {
                ASSERT_EQ(status, plainStatus) << "trial " << trial << " row " << i << "\n" << text;
                break;
            }
            ASSERT_EQ(status, FLT_SUCCESS) << "trial " << trial << " row " << i << "\n" << text;
            ASSERT_EQ(row, plainRows[i]) << "trial " << trial << " row " << i << "\n" << text;
            ASSERT_EQ(memkernel::position(handle), plainPositions[i])
                << "trial " << trial << " row " << i << "\n" << text;
        }
    }
}

} // namespace
