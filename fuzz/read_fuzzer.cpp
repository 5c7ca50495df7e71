// SPDX-License-Identifier: MIT
// The read path: arbitrary bytes as a file. First the whole input as pixel
// array text, and then lines of usual values that the input's bytes fill
// and spoil: the row reader, with narrow and with wide vectors, must read
// the rows the plain value-by-value reading gives. Then fltInfo; the header
// reader alone must agree with it;
// then fltLoad with the reported size (height clamped so that a run stays
// small) and with a width and height taken from the input, each checked
// against what fltInfo said.
#include <string.h>

#include <string>
#include <vector>

#include "common/xbm_header.h"
#include "common/xbm_status.h"
#include "entry/xbm_entry.h"
#include "fuzz_checks.h"
#include "host_calls.h"
#include "kernel/memory/memory_kernel.h"
#include "plain_row_reader.h"
#include "read/run_vectors.h"
#include "read/xbm_read.h"

namespace {

using fuzzchecks::require;
using fuzzchecks::statusText;

constexpr char kPath[] = "fuzz.xbm";
constexpr int32_t kMaxRows = 64;
constexpr int32_t kMaxRowBytes = 1 << 14;
constexpr size_t kMaxInput = 1 << 20;

// The header reader's own verdict, and whether the sniff takes the file for
// DXF text.
struct Verdict {
    int32_t headerStatus;
    bool dxf;
};

// A fresh kernel holding only the input file.
void freshKernel(const std::string &bytes)
{
    memkernel::reset();
    memkernel::putFile(kPath, bytes);
}

Verdict judge(const std::string &bytes)
{
    freshKernel(bytes);
    const int32_t handle = hostOpen(kPath, HOST_OPEN_READ_FLAGS, HOST_OPEN_READ_MODE);
    require(handle >= 0, "the in-memory file cannot be opened");
    InfoRequest request{};
    request.fileHandle = handle;
    Verdict verdict{};
    verdict.dxf = xbmLooksLikeDxf(&request);
    XbmHeader header{};
    verdict.headerStatus = xbmReadHeader(handle, &header);
    require(header.name == nullptr, "the header reader left a name behind");
    hostClose(handle);
    fuzzchecks::requireKernelClean("the header reader");
    return verdict;
}

// Loads with a descriptor of width x height and checks the outcome against
// fileWidth, the width fltInfo reported.
hostcalls::LoadResult checkedLoad(const std::string &bytes, int32_t width, int32_t height, int32_t fileWidth)
{
    freshKernel(bytes);
    const hostcalls::LoadResult got = hostcalls::load(kPath, width, height);
    fuzzchecks::requireKnownStatus(got.status, "fltLoad");
    fuzzchecks::requireKernelClean("fltLoad");
    const std::string what = "fltLoad " + std::to_string(width) + " x " + std::to_string(height) + ": ";
    require(!got.badCallbackArguments, what + "bad callback arguments");

    const int32_t rowBytes = xbmRowBytes(width);
    int32_t expected = 0; // 0: success or a read failure
    if (width < -7)
        expected = FLT_ERR_BAD_BUFFER; // no row fits, not even one of no bytes
    else if (height <= 0)
        expected = FLT_SUCCESS;
    else if (rowBytes != xbmRowBytes(fileWidth))
        expected = FLT_ERR_BAD_BUFFER;
    if (expected != 0) {
        require(got.status == expected, what + statusText(got.status) + ", expected " + statusText(expected));
        require(got.rows.empty(), what + "rows delivered although none could be read");
    } else {
        require(got.status == FLT_SUCCESS || got.status == FLT_ERR_BAD_CONTENT,
                what + "unexpected " + statusText(got.status));
        const size_t want = static_cast<size_t>(height);
        require(got.status == FLT_SUCCESS ? got.rows.size() == want : got.rows.size() < want,
                what + std::to_string(got.rows.size()) + " rows for " + statusText(got.status));
    }
    for (size_t i = 0; i < got.rows.size(); ++i) {
        int32_t flags = FLT_ROW_FLAGS_ALWAYS;
        if (i == 0)
            flags |= FLT_ROW_FLAG_FIRST;
        if (static_cast<int64_t>(i) == static_cast<int64_t>(height) - 1)
            flags |= FLT_ROW_FLAG_LAST;
        require(got.indices[i] == static_cast<int32_t>(i), what + "rows out of order");
        require(got.flags[i] == flags, what + "wrong flags for row " + std::to_string(i));
    }
    return got;
}

// Row after row from offset 0, on a handle for each reading: xbmReadRow
// with either vectors and the plain reading must agree on every status,
// row and position.
void checkRowsAgree(const std::string &bytes, int32_t width, bool wide)
{
    freshKernel(bytes);
    const XbmRunVectors kVectors[] = {XbmRunVectors::narrow, XbmRunVectors::wide};
    int32_t quick[2];
    for (int32_t &handle : quick)
        handle = hostOpen(kPath, HOST_OPEN_READ_FLAGS, HOST_OPEN_READ_MODE);
    const int32_t plain = hostOpen(kPath, HOST_OPEN_READ_FLAGS, HOST_OPEN_READ_MODE);
    require(quick[0] >= 0 && quick[1] >= 0 && plain >= 0, "the in-memory file cannot be opened");
    XbmHeader header{};
    header.width = width;
    const int32_t rowBytes = xbmRowBytes(width);
    const std::string what = "rows of width " + std::to_string(width) + (wide ? ", 16-bit" : ", 8-bit");
    bool reading = true;
    for (int32_t i = 0; reading && i < kMaxRows; ++i) {
        std::vector<uint8_t> reference;
        const int32_t plainStatus = plainrows::readRow(plain, rowBytes, wide, &reference);
        for (int k = 0; k < 2; ++k) {
            std::vector<uint8_t> row(static_cast<size_t>(rowBytes));
            const int32_t status =
                xbmReadRowWith(quick[k], &header, row.data(), rowBytes, wide ? 0 : 1, kVectors[k]);
            const std::string where =
                what + (k == 0 ? ", narrow" : ", wide") + " vectors, row " + std::to_string(i) + ": ";
            require(status == plainStatus,
                    where + statusText(status) + " where the plain reading gives " + statusText(plainStatus));
            if (status != FLT_SUCCESS) {
                reading = false;
                continue;
            }
            require(row == reference, where + "the row differs from the plain reading");
            require(memkernel::position(quick[k]) == memkernel::position(plain),
                    where + "the position differs from the plain reading's");
        }
    }
    // Each reading made the same reads and seeks, with the same results.
    const auto callsOn = [](int32_t handle) {
        std::vector<memkernel::FileCall> calls;
        for (memkernel::FileCall call : memkernel::stats().fileCalls) {
            if (call.handle == handle) {
                call.handle = 0;
                calls.push_back(call);
            }
        }
        return calls;
    };
    const std::vector<memkernel::FileCall> plainCalls = callsOn(plain);
    for (int k = 0; k < 2; ++k)
        require(callsOn(quick[k]) == plainCalls,
                what + (k == 0 ? ", narrow" : ", wide") +
                    " vectors: reads and seeks differ from the plain reading's");
    for (int32_t handle : quick)
        hostClose(handle);
    hostClose(plain);
    fuzzchecks::requireKernelClean("the row reader");
}

// Lines of usual values, as many and as long as the input's first bytes
// say, with hex digits from the input; then up to seven faults, each three
// bytes from the input's end: a place in the text and the byte to put
// there. The wide and narrow runs meet faults in every place of a block
// without the fuzzer having to find long runs of its own.
std::string spoiledUsualLines(const uint8_t *data, size_t size)
{
    static const char kDigits[] = "0123456789abcdefABCDEF";
    if (size < 4)
        return std::string();
    const bool wide = (data[0] & 1) != 0;
    const int perLine = 1 + data[1] % (wide ? 36 : 51);
    const int lines = 1 + data[2] % 4;
    size_t at = 3;
    auto next = [&]() { return data[at++ % size]; };
    std::string text;
    for (int line = 0; line < lines; ++line) {
        text += " ";
        for (int v = 0; v < perLine; ++v) {
            text += next() % 8 == 0 ? "0X" : "0x";
            for (int d = 0; d < (wide ? 4 : 2); ++d)
                text += kDigits[next() % 22];
            text += ",";
        }
        text += "\n";
    }
    const size_t faults = data[2] / 4 % 8;
    for (size_t f = 0; f < faults && 3 * (f + 1) + 3 <= size; ++f) {
        const uint8_t *fault = data + size - 3 * (f + 1);
        text[(fault[0] | static_cast<size_t>(fault[1]) << 8) % text.size()] = static_cast<char>(fault[2]);
    }
    return text;
}

bool isPrefixOf(const hostcalls::Rows &a, const hostcalls::Rows &b)
{
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > kMaxInput)
        return 0;
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    const uint8_t first = size > 0 ? data[0] : 0;
    for (bool wide : {false, true})
        checkRowsAgree(bytes, 1 + first % 96, wide);
    const std::string usual = spoiledUsualLines(data, size);
    if (!usual.empty()) {
        const uint8_t last = data[size - 1];
        checkRowsAgree(usual, 1 + last % 800, (data[0] & 1) != 0);
    }
    const Verdict verdict = judge(bytes);
    fuzzchecks::requireKnownStatus(verdict.headerStatus, "xbmReadHeader");
    require(verdict.headerStatus == FLT_SUCCESS || verdict.headerStatus == FLT_ERR_BAD_CONTENT ||
                verdict.headerStatus == FLT_ERR_NOT_THIS_FORMAT,
            "xbmReadHeader without faults returned " + statusText(verdict.headerStatus));

    freshKernel(bytes);
    const hostcalls::InfoResult info = hostcalls::describe(kPath);
    fuzzchecks::requireKnownStatus(info.status, "fltInfo");
    fuzzchecks::requireKernelClean("fltInfo");
    const int32_t expectedInfo = verdict.dxf ? FLT_ERR_NOT_THIS_FORMAT : verdict.headerStatus;
    require(info.status == expectedInfo,
            "fltInfo returned " + statusText(info.status) + ", expected " + statusText(expectedInfo));

    if (info.status != FLT_SUCCESS) {
        require(info.infoUntouched, "fltInfo failed but wrote FileInfo");
        if (verdict.headerStatus != FLT_SUCCESS) {
            // fltLoad reads the same header: it must fail the same way.
            freshKernel(bytes);
            const hostcalls::LoadResult got = hostcalls::load(kPath, 8, 1);
            fuzzchecks::requireKernelClean("fltLoad");
            require(got.status == verdict.headerStatus, "fltLoad returned " + statusText(got.status) +
                                                            " where the header gives " +
                                                            statusText(verdict.headerStatus));
            require(got.rows.empty(), "fltLoad delivered rows without a header");
            return 0;
        }
    } else {
        const FileInfo &fi = info.info;
        require(fi.formatCode == FLT_FORMAT_XBM && fi.bitsPerPixel == 1 && fi.hostField60 == 0 &&
                    fi.hostField64 == 0,
                "fltInfo filled FileInfo wrongly");
        require(fi.width != 0 && fi.height != 0, "fltInfo succeeded with a zero width or height");
        const uint32_t size32 =
            ((static_cast<uint32_t>(fi.width) + 31u) / 32u) * 4u * static_cast<uint32_t>(fi.height);
        require(fi.uncompressedSize == size32, "fltInfo's size does not follow from its width and height");
    }

    // The header parses (fltInfo may still have declined the file as DXF):
    // load it, bounded.
    freshKernel(bytes);
    XbmHeader header{};
    {
        const int32_t handle = hostOpen(kPath, HOST_OPEN_READ_FLAGS, HOST_OPEN_READ_MODE);
        require(xbmReadHeader(handle, &header) == FLT_SUCCESS, "the header reader changed its mind");
        hostClose(handle);
    }
    const int32_t fileWidth = header.width;
    const int32_t fileHeight = header.height;
    require(info.status != FLT_SUCCESS || (info.info.width == fileWidth && info.info.height == fileHeight),
            "fltInfo's size differs from the header's");

    hostcalls::Rows reference;
    const int32_t rowBytes = xbmRowBytes(fileWidth);
    if (rowBytes >= 0 && rowBytes <= kMaxRowBytes) {
        const int32_t height = fileHeight < kMaxRows ? fileHeight : kMaxRows;
        reference = checkedLoad(bytes, fileWidth, height, fileWidth).rows;
    }

    // Widths and heights from the input's last bytes: near the file's width,
    // and a few far from it.
    const uint8_t a = size > 0 ? data[size - 1] : 0;
    const uint8_t b = size > 1 ? data[size - 2] : 0;
    const int32_t heights[] = {static_cast<int32_t>(a % 9) - 1, static_cast<int32_t>(b % 70)};
    const int64_t near = static_cast<int64_t>(fileWidth) + static_cast<int8_t>(b);
    const int32_t widths[] = {
        near < INT32_MIN   ? INT32_MIN
        : near > INT32_MAX ? INT32_MAX
                           : static_cast<int32_t>(near),
        static_cast<int32_t>(static_cast<int8_t>(a)) * 64,
        a & 1 ? -7 : INT32_MIN,
    };
    for (int32_t width : widths) {
        const int32_t bytesPerRow = xbmRowBytes(width);
        if (bytesPerRow > kMaxRowBytes)
            continue; // a row buffer that large would make runs slow, not find more
        for (int32_t height : heights) {
            const hostcalls::LoadResult got = checkedLoad(bytes, width, height, fileWidth);
            if (bytesPerRow == rowBytes)
                require(isPrefixOf(got.rows, reference), "rows differ between loads of the same file");
        }
    }
    return 0;
}
