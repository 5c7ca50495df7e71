// SPDX-License-Identifier: MIT
#include "host_inputs.h"

#include <stdlib.h>
#include <unistd.h>

#include "common/xbm_header.h"
#include "common/xbm_status.h"
#include "fuzz_checks.h"
#include "kernel/memory/memory_kernel.h"
#include "read/xbm_read.h"

namespace hostinputs {

namespace {

constexpr char kPath[] = "host.xbm";

// Creates the folder when constructed and removes it with its file when destroyed. An abort in a
// failed check skips the destructor and leaves both on disk.
struct ScratchFile {
    std::string folder;
    std::string path;
    ScratchFile()
    {
        const char *tmp = getenv("TMPDIR");
        // An empty TMPDIR counts as unset; otherwise the folder would land in the root directory.
        std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/xbm-fuzz-XXXXXX";
        fuzzchecks::require(mkdtemp(pattern.data()) != nullptr, "no scratch folder");
        // Copied only now, because mkdtemp replaces the X characters of pattern in place.
        folder = pattern;
        path = folder + "/input.xbm";
    }
    ~ScratchFile()
    {
        // The file goes first: rmdir removes only an empty folder.
        unlink(path.c_str());
        rmdir(folder.c_str());
    }
};

} // namespace

ModuleReading readWithModule(const std::string &bytes)
{
    ModuleReading reading;
    // Starts every reading from a fresh kernel, so the checks below concern this input alone.
    memkernel::reset();
    memkernel::putFile(kPath, bytes);
    const hostcalls::InfoResult info = hostcalls::describe(kPath);
    fuzzchecks::requireKnownStatus(info.status, "fltInfo");
    fuzzchecks::requireKernelClean("fltInfo");
    reading.infoStatus = info.status;
    if (info.status != FLT_SUCCESS)
        return reading;
    reading.width = info.info.width;
    reading.height = info.info.height;

    const int32_t handle = hostOpen(kPath, HOST_OPEN_READ_FLAGS, HOST_OPEN_READ_MODE);
    XbmHeader header{};
    fuzzchecks::require(xbmReadHeader(handle, &header) == FLT_SUCCESS,
                        "fltInfo succeeded where the header reader alone fails");
    reading.elementBits = header.elementType == 0 ? 16 : 8;
    // Closed before the check, which does not tolerate an open handle.
    hostClose(handle);
    fuzzchecks::requireKernelClean("the header reader");

    // Widened before multiplying, since 65536 x 65536 overflows 32 bits. 256 x 256 is just loaded,
    // 257 x 256 is not.
    if (reading.width > 0 && reading.height > 0 &&
        static_cast<int64_t>(reading.width) * reading.height <= kMostLoadedPixels) {
        const hostcalls::LoadResult got = hostcalls::load(kPath, reading.width, reading.height);
        fuzzchecks::requireKnownStatus(got.status, "fltLoad");
        fuzzchecks::requireKernelClean("fltLoad");
        reading.loaded = true;
        reading.loadStatus = got.status;
        reading.rows = got.rows;
    }
    return reading;
}

Stream openStream(std::string &bytes)
{
    // fmemopen refuses a buffer of no bytes on some C libraries: /dev/null is as empty.
    FILE *file = bytes.empty() ? fopen("/dev/null", "rb") : fmemopen(bytes.data(), bytes.size(), "rb");
    fuzzchecks::require(file != nullptr, "the input cannot be opened as a stream");
    return Stream(file, fclose);
}

const std::string &writeScratchFile(const std::string &bytes)
{
    // Built on the first call and reused, so each call replaces the previous bytes at the same
    // path.
    static const ScratchFile scratch;
    FILE *file = fopen(scratch.path.c_str(), "wb");
    fuzzchecks::require(file != nullptr, "the scratch file cannot be written");
    const bool written = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first in the condition so that the file is closed even after a short write; it
    // also reports errors from flushing the buffer.
    fuzzchecks::require(fclose(file) == 0 && written, "the scratch file cannot be written");
    return scratch.path;
}

} // namespace hostinputs
