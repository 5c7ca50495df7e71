// SPDX-License-Identifier: MIT
#include "xbmhost/refusals/text_place.h"

#include <algorithm>
#include <numeric>

// Turns offsets into lines and columns by visiting them in ascending order while the file is read
// forward once. Each result goes back to its offset's original index, and equal offsets get equal
// places.
std::vector<TextPlace> placesOf(FILE *file, const std::vector<uint64_t> &offsets)
{
    std::vector<size_t> order(offsets.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return offsets[a] < offsets[b]; });

    std::vector<TextPlace> places(offsets.size());
    std::rewind(file);
    uint64_t position = 0;
    uint64_t line = 1;
    uint64_t lineStart = 0;
    for (const size_t index : order) {
        const uint64_t target = offsets[index];
        while (position < target) {
            const int byte = std::getc(file);
            // The position stays at the end, so later offsets land there too.
            if (byte == EOF)
                break;
            ++position;
            bool lineEnds = byte == '\n';
            if (byte == '\r') {
                // CR LF ends its line at the LF.
                const int following = std::getc(file);
                if (following != EOF)
                    std::ungetc(following, file);
                lineEnds = following != '\n';
            }
            if (lineEnds) {
                ++line;
                lineStart = position;
            }
        }
        places[index] = TextPlace{line, position - lineStart + 1};
    }
    return places;
}
