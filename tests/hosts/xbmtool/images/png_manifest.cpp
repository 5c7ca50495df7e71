// SPDX-License-Identifier: MIT
#include "png_manifest.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "xbmhost/picture/image_limits.h"

// The kind starts as "refused" and becomes "rows" only after the last row, so an early return from
// start or readRow already carries the right kind, with its reason in outcome.failure.
PngOutcome readThrough(std::unique_ptr<ImageSource> source, const Failure &failure, uint64_t fileBytes)
{
    PngOutcome outcome;
    outcome.kind = "refused";
    if (source == nullptr) {
        outcome.failure = failure;
        return outcome;
    }
    outcome.width = source->width();
    outcome.height = source->height();
    Failure stop;
    // These checks come before start and before the row is allocated, so a huge declared size
    // costs no memory. The words in stop are dropped; the outcome keeps only the size and the
    // least bytes.
    if (!checkPositiveSize("png", outcome.width, outcome.height, stop) ||
        !checkFileCanHold("png", outcome.width, outcome.height, source->leastBytesToHold(),
                          static_cast<int64_t>(fileBytes), stop) ||
        !checkFitsXbm("png", outcome.width, outcome.height, stop)) {
        outcome.kind = "size-refused";
        outcome.leastBytes = source->leastBytesToHold();
        return outcome;
    }
    if (!source->start(outcome.failure))
        return outcome;
    std::vector<uint8_t> row(static_cast<size_t>(packedRowBytes(outcome.width)));
    std::string hex;
    for (int64_t y = 0; y < outcome.height; ++y) {
        if (!source->readRow(row.data(), outcome.failure))
            return outcome;
        for (uint8_t byte : row) {
            char pair[3];
            std::snprintf(pair, sizeof pair, "%02x", byte);
            hex += pair;
        }
    }
    outcome.kind = "rows";
    outcome.rows = hex;
    return outcome;
}

bool fixturePatternBlack(int x, int y)
{
    // Black falls on every third pixel and shifts with the row: x = 0, 3, 6 in row 0, then 1, 4, 7
    // in row 1.
    return (x + 2 * y) % 3 == 0 || (x == 9 && y == 0);
}

std::vector<uint8_t> fixturePatternRow(int width, int y)
{
    std::vector<uint8_t> row(static_cast<size_t>(packedRowBytes(width)), 0);
    for (int x = 0; x < width; ++x) {
        // The leftmost pixel is the highest bit. At width 10, row 0 is black at 0, 3, 6 and 9,
        // which gives 92 40; the unused low bits stay 0.
        if (fixturePatternBlack(x, y))
            row[static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(0x80u >> (x % 8));
    }
    return row;
}

void PrintTo(const PngOutcome &outcome, std::ostream *os)
{
    *os << outcome.name;
}

// Every kind writes five fields, with dashes for a refusal, because readManifest expects five on
// each line.
std::string manifestLine(const PngOutcome &outcome)
{
    std::ostringstream line;
    line << outcome.name << ' ' << outcome.kind << ' ';
    if (outcome.kind == "refused")
        line << "- - -";
    else if (outcome.kind == "size-refused")
        line << outcome.width << ' ' << outcome.height << ' ' << outcome.leastBytes;
    else
        line << outcome.width << ' ' << outcome.height << ' ' << outcome.rows;
    return line.str();
}

std::vector<PngOutcome> readManifest(const std::string &path)
{
    std::vector<PngOutcome> outcomes;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        PngOutcome o;
        std::string width, height, last;
        // One short or blank line empties the whole list, so a damaged manifest is not taken for a
        // smaller one.
        if (!(fields >> o.name >> o.kind >> width >> height >> last))
            return {};
        // The dashes of a refused line are not numbers, and std::stoll would throw on them.
        if (o.kind != "refused") {
            o.width = std::stoll(width);
            o.height = std::stoll(height);
            if (o.kind == "rows")
                o.rows = last;
            else
                o.leastBytes = std::stoull(last);
        }
        outcomes.push_back(o);
    }
    return outcomes;
}

std::string readWholeFile(const std::string &path)
{
    // Binary mode keeps CR LF pairs as they are on Windows. A file that cannot be opened gives an
    // empty string, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}
