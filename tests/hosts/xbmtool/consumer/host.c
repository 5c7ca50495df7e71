/* SPDX-License-Identifier: MIT */
/* A minimal C host: loads the installed module with dlopen, asks fltInfo
 * about a file opened through the host kernel, then loads it with fltLoad
 * and prints it as text, '#' for black. */
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

#include "common/xbm_status.h"
#include "entry/flt_entry.h"
#include "host/host_kernel.h"
#include "host/host_records.h"
#include "kernel/host_palettes.h"

/* State that printRow carries from row to row: rows is both the count printed and the index
   expected next, and blackIndex stays negative until the first row settles it. */
struct Printer {
    int width;
    int rows;
    int blackIndex;
};

static int32_t printRow(uintptr_t userData, BitmapDescriptor *descriptor, const uint8_t *row, int32_t flags,
                        int32_t rowIndex, int32_t one, uintptr_t hostValue)
{
    struct Printer *printer = (struct Printer *)userData;
    char line[1024];
    int x;
    (void)flags;
    (void)one;
    (void)hostValue;
    /* The palette is looked up at the first row because main passes a zeroed descriptor to fltLoad
       and has no palette to read before that. */
    if (printer->blackIndex < 0) {
        uint8_t entries[8];
        if (hostPaletteEntries(descriptor->palette, entries, 2) != 2)
            return FLT_ERR_BAD_BUFFER;
        /* Each entry takes 4 bytes, of which the first three are summed; the smaller sum is black.
           White then black gives 0 < 765, so index 1; equal sums give index 0. */
        printer->blackIndex =
            entries[4] + entries[5] + entries[6] < entries[0] + entries[1] + entries[2] ? 1 : 0;
    }
    /* Rows must arrive from 0 upwards without gaps or repeats. The line needs a byte for its
       terminator, so 1023 pixels is the widest image accepted. */
    if (rowIndex != printer->rows || printer->width >= (int)sizeof line)
        return FLT_ERR_BAD_BUFFER;
    for (x = 0; x < printer->width; ++x) {
        /* The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by 5. */
        const int bit = (row[x / 8] >> (7 - x % 8)) & 1;
        line[x] = bit == printer->blackIndex ? '#' : '.';
    }
    line[printer->width] = '\0';
    puts(line);
    ++printer->rows;
    return FLT_SUCCESS;
}

/* Returns the exit status 1, so that main can report and leave in one statement. */
static int fail(const char *what, int32_t status)
{
    const char *name = fltStatusName(status);
    fprintf(stderr, "host: %s: %s (%s, %d)\n", what,
            fltStatusMessage(status) ? fltStatusMessage(status) : "?", name ? name : "?", (int)status);
    return 1;
}

int main(int argc, char **argv)
{
    void *module;
    /* Both pointers are filled through a void ** because ISO C defines no conversion from the
       object pointer dlsym returns to a function pointer. */
    FltInfoFunction info;
    FltLoadFunction load;
    InfoRequest infoRequest;
    FileInfo fileInfo;
    LoadRequest loadRequest;
    BitmapDescriptor descriptor;
    struct Printer printer;
    int32_t handle, status;

    /* Also refuses to run when the two module paths set at build time differ. */
    if (argc != 2 || strcmp(XBMFLT_MODULE, XBMFLT_MODULE_TARGET_FILE) != 0) {
        fprintf(stderr, "usage: xbm_host FILE (module %s, target %s)\n", XBMFLT_MODULE,
                XBMFLT_MODULE_TARGET_FILE);
        return 2;
    }
    module = dlopen(XBMFLT_MODULE, RTLD_NOW | RTLD_LOCAL);
    if (module == NULL) {
        fprintf(stderr, "host: %s\n", dlerror());
        return 1;
    }
    *(void **)&info = dlsym(module, "fltInfo");
    *(void **)&load = dlsym(module, "fltLoad");
    if (info == NULL || load == NULL) {
        fprintf(stderr, "host: the module lacks an entry point\n");
        return 1;
    }

    handle = hostOpen(argv[1], HOST_OPEN_READ_FLAGS, HOST_OPEN_READ_MODE);
    if (handle < 0)
        return fail(argv[1], FLT_ERR_OPEN);
    memset(&infoRequest, 0, sizeof infoRequest);
    memset(&fileInfo, 0, sizeof fileInfo);
    infoRequest.fileHandle = handle;
    infoRequest.fileInfo = &fileInfo;
    status = info(&infoRequest);
    /* Closed before the status is looked at, so the failure path releases it too; fltLoad is given
       the path, not this handle. */
    hostClose(handle);
    if (status != FLT_SUCCESS)
        return fail(argv[1], status);
    printf("%d x %d, format %d, %d bit per pixel, %u bytes\n", (int)fileInfo.width, (int)fileInfo.height,
           (int)fileInfo.formatCode, (int)fileInfo.bitsPerPixel, (unsigned)fileInfo.uncompressedSize);

    memset(&descriptor, 0, sizeof descriptor);
    descriptor.width = fileInfo.width;
    descriptor.height = fileInfo.height;
    printer.width = fileInfo.width;
    printer.rows = 0;
    printer.blackIndex = -1;
    memset(&loadRequest, 0, sizeof loadRequest);
    loadRequest.path = argv[1];
    loadRequest.descriptor = &descriptor;
    loadRequest.rowCallback = printRow;
    /* Points into main's stack frame, which outlives the load call and the callbacks made during
       it. */
    loadRequest.userData = (uintptr_t)&printer;
    status = load(&loadRequest);
    if (status != FLT_SUCCESS)
        return fail(argv[1], status);
    dlclose(module);
    /* A load that reports success but delivered fewer rows than fltInfo promised still fails. */
    return printer.rows == fileInfo.height ? 0 : 1;
}
