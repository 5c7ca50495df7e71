// SPDX-License-Identifier: MIT
#include "netpbm_readings.h"

#include <gtest/gtest.h>

#include <vector>

#include "xbmhost/picture/image_limits.h"

// Runs an in-memory image through a reader chosen by the caller and records how far it got, so
// that two readers can be compared. The steps go in a fixed order: open, size checks, start, rows.
// Each early return leaves the later fields of the Reading at their defaults, and the outcome is
// worked out from those fields afterwards.
FILE *streamOver(const std::string &content)
{
    // fmemopen reads the string's own bytes, so content must outlive the stream; mode "r" is what
    // makes the const_cast acceptable.
    return fmemopen(const_cast<char *>(content.data()), content.size(), "r");
}

Reading readWith(const OpenReader &open, const std::string &name, const std::string &content)
{
    Reading reading;
    FILE *file = streamOver(content);
    if (file == nullptr) {
        ADD_FAILURE() << "no stream over the content";
        return reading;
    }
    std::unique_ptr<ImageSource> source = open(name, file, reading.failure);
    if (source == nullptr)
        return reading;
    reading.opened = true;
    reading.width = source->width();
    reading.height = source->height();
    reading.leastBytes = source->leastBytesToHold();
    Failure stop;
    // A size refusal goes into stop, which is dropped, so reading.failure holds just what the
    // reader itself reported.
    if (!checkPositiveSize(name, reading.width, reading.height, stop) ||
        !checkFileCanHold(name, reading.width, reading.height, reading.leastBytes,
                          static_cast<int64_t>(content.size()), stop) ||
        !checkFitsXbm(name, reading.width, reading.height, stop)) {
        reading.sizeRefused = true;
        return reading;
    }
    if (!source->start(reading.failure))
        return reading;
    std::vector<uint8_t> row(static_cast<size_t>(packedRowBytes(reading.width)));
    // A refused row is neither counted nor appended, so rows holds rowsRead full packed rows.
    for (; reading.rowsRead < reading.height; ++reading.rowsRead) {
        if (!source->readRow(row.data(), reading.failure))
            break;
        reading.rows.append(row.begin(), row.end());
    }
    return reading;
}

Outcome outcomeOf(const Reading &reading)
{
    // The order matters: a size-refused reading usually has rowsRead below height too, and would
    // otherwise count as RowsRefused.
    return !reading.opened                     ? Outcome::HeaderRefused
           : reading.sizeRefused               ? Outcome::SizeRefused
           : reading.rowsRead < reading.height ? Outcome::RowsRefused
                                               : Outcome::Reads;
}

void expectSameReading(const Reading &own, const Reading &netpbm, const std::string &name)
{
    EXPECT_EQ(own.opened, netpbm.opened) << own.failure.words;
    EXPECT_EQ(own.width, netpbm.width);
    EXPECT_EQ(own.height, netpbm.height);
    EXPECT_EQ(own.leastBytes, netpbm.leastBytes);
    EXPECT_EQ(own.sizeRefused, netpbm.sizeRefused);
    EXPECT_EQ(own.rowsRead, netpbm.rowsRead) << own.failure.words;
    EXPECT_EQ(own.rows, netpbm.rows);
    const Outcome outcome = outcomeOf(netpbm);
    // If netpbm's words have no ": ", head is npos and the whole texts are compared.
    if (outcome == Outcome::HeaderRefused || outcome == Outcome::RowsRefused) {
        const size_t head = netpbm.failure.words.find(": ");
        EXPECT_EQ(own.failure.file, name);
        EXPECT_EQ(own.failure.status, netpbm.failure.status);
        EXPECT_EQ(own.failure.words.substr(0, head), netpbm.failure.words.substr(0, head))
            << own.failure.words;
        EXPECT_EQ(own.failure.words.find('\n'), std::string::npos) << own.failure.words;
    }
}
