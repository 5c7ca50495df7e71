// SPDX-License-Identifier: MIT
#include "xbmhost/picture/image_limits.h"

#include <cstdint>

#include "common/xbm_status.h"

namespace {

// The saved text: three header lines (the writer caps the name well below
// this), then per row a line feed and " 0x.. ," for every byte, then "}; ".
constexpr uint64_t kXbmHeaderAllowance = 1024;
constexpr uint64_t kXbmBytesPerValue = 7;
constexpr uint64_t kXbmClosingBytes = 4;

std::string sizeText(int64_t width, int64_t height)
{
    return std::to_string(width) + " x " + std::to_string(height);
}

} // namespace

int64_t packedRowBytes(int64_t width)
{
    // Adding 7 first rounds up to whole bytes: width 8 gives 1, width 9 gives 16 / 8 = 2, and
    // width 0 gives 0.
    return (width + 7) / 8;
}

// Like the other checks here, it writes failure only when it refuses, so a caller may chain the
// checks and read failure after the first false.
bool checkPositiveSize(const std::string &file, int64_t width, int64_t height, Failure &failure)
{
    if (width > 0 && height > 0)
        return true;
    failure =
        Failure{file, "the image size " + sizeText(width, height) + " is not a positive width and height",
                FLT_ERR_NOT_THIS_FORMAT};
    return false;
}

bool checkFileCanHold(const std::string &file, int64_t width, int64_t height, uint64_t leastBytes,
                      int64_t fileBytes, Failure &failure)
{
    // The sign test must come before the cast: a fileBytes of -1 would become the largest uint64_t
    // and let any leastBytes pass. A negative length is refused even when leastBytes is 0.
    if (fileBytes >= 0 && leastBytes <= static_cast<uint64_t>(fileBytes))
        return true;
    failure = Failure{file,
                      "the file declares " + sizeText(width, height) + " pixels, more than its " +
                          std::to_string(fileBytes) + " bytes can hold",
                      FLT_ERR_BAD_CONTENT};
    return false;
}

bool checkMemoryLimit(const std::string &file, int64_t width, int64_t height, uint64_t bytes,
                      Failure &failure)
{
    // The limit itself passes: 1073741824 bytes are accepted, 1073741825 are refused.
    if (bytes <= kImageMemoryLimit)
        return true;
    failure = Failure{file,
                      "reading its " + sizeText(width, height) + " pixels would take " + std::to_string(bytes) +
                          " bytes of memory, more than the limit of 1 GiB, " +
                          std::to_string(kImageMemoryLimit) + " bytes",
                      FLT_ERR_ROW_MEMORY};
    return false;
}

// Expects a width and height that have passed checkPositiveSize. Only the upper bounds are tested
// here, and a negative height would be cast to an enormous row count.
bool checkFitsXbm(const std::string &file, int64_t width, int64_t height, Failure &failure)
{
    bool fits = width <= INT32_MAX && height <= INT32_MAX;
    if (fits) {
        // Both below 2^31: the product stays far below 2^64.
        const uint64_t rows = static_cast<uint64_t>(height);
        // For 16 x 16 pixels a row takes 1 + 7 * 2 = 15 bytes, so the estimate is 1024 + 4 + 16 *
        // 15 = 1268 bytes. It leans high because the header allowance is counted in full.
        const uint64_t text = kXbmHeaderAllowance + kXbmClosingBytes +
                              rows * (1 + kXbmBytesPerValue * static_cast<uint64_t>(packedRowBytes(width)));
        fits = text <= static_cast<uint64_t>(INT32_MAX);
    }
    if (fits)
        return true;
    failure = Failure{file, "an image of " + sizeText(width, height) + " pixels is too large for XBM text",
                      FLT_ERR_NOT_THIS_FORMAT};
    return false;
}

bool checkXbmFileLength(const std::string &file, int64_t bytes, Failure &failure)
{
    if (bytes >= 0 && bytes <= kXbmLongestFile)
        return true;
    const std::string limit = std::to_string(kXbmLongestFile);
    // A negative bytes has no length worth printing, so the words then name only the limit.
    const std::string words =
        bytes >= 0 ? "the file has " + std::to_string(bytes) + " bytes, more than the " + limit + " that"
                   : "the input has more than " + limit + " bytes, the most that";
    failure = Failure{file, words + " XBM reading can reach with its 32-bit file positions", FLT_ERR_SEEK};
    return false;
}
