// SPDX-License-Identifier: MIT
// A small host for counting system calls: for each file named, the pair a
// host makes to read a bitmap, fltInfo on a handle the host opens and closes
// with hostOpen and hostClose, then fltLoad. One warm-up pair on the first
// file runs first; then each file's pair follows a getppid() call, which the
// pairs never make, and one more getppid() ends the last, so that a trace
// splits into one stretch per file. Exits 1 when a pair fails.
#include <stdio.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "common/xbm_status.h"
#include "entry/flt_entry.h"
#include "host/host_kernel.h"
#include "host/host_records.h"

namespace {

int32_t ignoreRow(uintptr_t, BitmapDescriptor *, const uint8_t *, int32_t, int32_t, int32_t, uintptr_t)
{
    return FLT_SUCCESS;
}

bool readPair(const char *path)
{
    const int32_t handle = hostOpen(path, HOST_OPEN_READ_FLAGS, HOST_OPEN_READ_MODE);
    if (handle < 0)
        return false;
    FileInfo info{};
    InfoRequest infoRequest{};
    infoRequest.fileHandle = handle;
    infoRequest.fileInfo = &info;
    const int32_t infoStatus = fltInfo(&infoRequest);
    hostClose(handle);
    if (infoStatus != FLT_SUCCESS)
        return false;

    BitmapDescriptor descriptor{};
    descriptor.width = info.width;
    descriptor.height = info.height;
    LoadRequest loadRequest{};
    loadRequest.path = path;
    loadRequest.descriptor = &descriptor;
    loadRequest.rowCallback = &ignoreRow;
    return fltLoad(&loadRequest) == FLT_SUCCESS;
}

void marker()
{
    // Straight to the system: the C library may answer some calls itself.
    syscall(SYS_getppid);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: %s FILE...\n", argv[0]);
        return 2;
    }
    if (!readPair(argv[1])) {
        fprintf(stderr, "%s: fltInfo or fltLoad failed\n", argv[1]);
        return 1;
    }
    for (int i = 1; i < argc; ++i) {
        marker();
        if (!readPair(argv[i])) {
            fprintf(stderr, "%s: fltInfo or fltLoad failed\n", argv[i]);
            return 1;
        }
    }
    marker();
    return 0;
}
