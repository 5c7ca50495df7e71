/* SPDX-License-Identifier: MIT */
/* A small host of the installed xbmflt package: it loads an XBM image with
 * fltInfo and fltLoad, prints it ('#' for black), and saves it again with
 * fltSave.
 *
 *     cc hosts/example/host.c $(pkg-config --cflags --libs xbmflt) -o host
 *     ./host IN.xbm OUT.xbm
 *
 * The module is loaded from the xbmflt folder beside the host kernel library
 * that the program was linked with, which is where the package installs it
 * (pkg-config --variable=module xbmflt names it); building with
 * -DXBMFLT_MODULE='"/path/to/libxbmflt.so"' loads another. On Windows the
 * module is libxbmflt.dll, beside libhostkernel.dll:
 *
 *     x86_64-w64-mingw32-gcc hosts/example/host.c -IPREFIX/include/xbmflt -LPREFIX/lib -lhostkernel -o host.exe
 *
 * How a system finds and loads the module is in module_library.h. */
/* First: it may ask the C library for more than the standard headers give. */
#include "module_library.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "common/xbm_status.h"
#include "entry/flt_entry.h"
#include "host/host_kernel.h"
#include "host/host_records.h"
#include "kernel/host_palettes.h"
#include "kernel/host_write_buffering.h"

/* The module writes in pieces of at most 1024 bytes; the kernel gathers
 * them into writes of this size. */
#define WRITE_BUFFER_SIZE (64 * 1024)

/* A 1-bit image in memory: height rows of rowBytes bytes, most significant
 * bit first, a set bit black. */
struct Image {
    int32_t width;
    int32_t height;
    size_t rowBytes;
    uint8_t *pixels;
};

/* What the load's row callback needs. */
struct Loading {
    struct Image *image;
    int32_t rowsLoaded;
    int blackIndex; /* the palette index that is black; -1 until row 0 */
};

/* The 1-bit copy that fltSave asks the host to prepare: here the image
 * itself, handed over one row at a time. */
struct Saving {
    const struct Image *image;
    BitmapDescriptor prepared;
    uint8_t *row;
    uint8_t colours[16]; /* byte 10 below 127 would make the module write the complement */
};

static int32_t storeRow(uintptr_t userData, BitmapDescriptor *descriptor, const uint8_t *row, int32_t flags,
                        int32_t rowIndex, int32_t one, uintptr_t hostValue)
{
    struct Loading *loading = (struct Loading *)userData;
    uint8_t *target;
    size_t i;
    (void)flags;
    (void)one;
    (void)hostValue;
    if (loading->blackIndex < 0) {
        /* Two 4-byte entries: the darker one is black. */
        uint8_t entries[8];
        if (hostPaletteEntries(descriptor->palette, entries, 2) != 2)
            return FLT_ERR_BAD_BUFFER;
        loading->blackIndex =
            entries[4] + entries[5] + entries[6] < entries[0] + entries[1] + entries[2] ? 1 : 0;
    }
    if (rowIndex != loading->rowsLoaded || rowIndex >= loading->image->height)
        return FLT_ERR_BAD_BUFFER;
    target = loading->image->pixels + (size_t)rowIndex * loading->image->rowBytes;
    for (i = 0; i < loading->image->rowBytes; ++i)
        target[i] = loading->blackIndex == 1 ? row[i] : (uint8_t)~row[i];
    ++loading->rowsLoaded;
    return FLT_SUCCESS;
}

static int32_t prepareCopy(BitmapDescriptor *source, BitmapDescriptor **prepared, int32_t bitsPerPixel,
                           uintptr_t *hostField16, uint8_t **rowBuffer, int32_t one, uintptr_t hostField20,
                           uintptr_t hostField24, uint8_t **colours)
{
    struct Saving *saving = (struct Saving *)*hostField16;
    (void)source;
    (void)one;
    (void)hostField20;
    (void)hostField24;
    if (bitsPerPixel != 1)
        return FLT_ERR_BITS_PER_PIXEL;
    saving->row = malloc(saving->image->rowBytes);
    if (saving->row == NULL)
        return FLT_ERR_ROW_MEMORY;
    *prepared = &saving->prepared;
    *rowBuffer = saving->row;
    *colours = saving->colours;
    return FLT_SUCCESS;
}

static int32_t fetchRow(BitmapDescriptor *source, BitmapDescriptor *prepared, uint8_t *rowBuffer,
                        int32_t rowIndex, int32_t one, uintptr_t hostField16, uintptr_t hostField20,
                        uintptr_t hostField24, uint8_t *colours)
{
    const struct Saving *saving = (const struct Saving *)hostField16;
    (void)source;
    (void)prepared;
    (void)one;
    (void)hostField20;
    (void)hostField24;
    (void)colours;
    if (rowIndex < 0 || rowIndex >= saving->image->height)
        return FLT_ERR_BAD_BUFFER;
    memcpy(rowBuffer, saving->image->pixels + (size_t)rowIndex * saving->image->rowBytes,
           saving->image->rowBytes);
    return FLT_SUCCESS;
}

/* Runs on every path once prepareCopy was called. */
static int32_t finishCopy(BitmapDescriptor *source, BitmapDescriptor **prepared, uintptr_t *hostField16,
                          uint8_t **rowBuffer, uint8_t **colours)
{
    struct Saving *saving = (struct Saving *)*hostField16;
    (void)source;
    free(saving->row);
    saving->row = NULL;
    *prepared = NULL;
    *rowBuffer = NULL;
    *colours = NULL;
    return FLT_SUCCESS;
}

static int fail(const char *file, int32_t status)
{
    const char *name = fltStatusName(status);
    const char *message = fltStatusMessage(status);
    fprintf(stderr, "host: %s: %s (%s, %d)\n", file, message ? message : "a status of the host's own",
            name ? name : "?", (int)status);
    return 1;
}

/* fltInfo on a file the host opens itself, through the kernel. */
static int32_t describe(FltInfoFunction info, const char *path, FileInfo *fileInfo)
{
    InfoRequest request;
    int32_t status;
    const int32_t handle = hostOpen(path, HOST_OPEN_READ_FLAGS, HOST_OPEN_READ_MODE);
    if (handle < 0)
        return FLT_ERR_OPEN;
    memset(&request, 0, sizeof request);
    memset(fileInfo, 0, sizeof *fileInfo);
    request.fileHandle = handle;
    request.fileInfo = fileInfo;
    status = info(&request);
    hostClose(handle);
    return status;
}

static int32_t load(FltLoadFunction loadImage, const char *path, struct Image *image)
{
    BitmapDescriptor descriptor;
    LoadRequest request;
    struct Loading loading;
    int32_t status;
    memset(&descriptor, 0, sizeof descriptor);
    descriptor.width = image->width;
    descriptor.height = image->height;
    loading.image = image;
    loading.rowsLoaded = 0;
    loading.blackIndex = -1;
    memset(&request, 0, sizeof request);
    request.path = path;
    request.descriptor = &descriptor;
    request.rowCallback = storeRow;
    request.userData = (uintptr_t)&loading;
    status = loadImage(&request);
    if (status == FLT_SUCCESS && loading.rowsLoaded != image->height)
        status = FLT_ERR_BAD_CONTENT;
    return status;
}

static void print(const struct Image *image)
{
    int32_t x, y;
    for (y = 0; y < image->height; ++y) {
        const uint8_t *row = image->pixels + (size_t)y * image->rowBytes;
        for (x = 0; x < image->width; ++x)
            putchar((row[x / 8] >> (7 - x % 8)) & 1 ? '#' : '.');
        putchar('\n');
    }
}

/* fltSave with the kernel's write buffering on. A buffered write can fail
 * after the module's hostWrite returned, where the module cannot see it, so
 * the kernel is asked about such failures after every save. */
static int save(FltSaveFunction saveImage, const char *path, const struct Image *image)
{
    BitmapDescriptor source;
    SaveRequest request;
    struct Saving saving;
    int32_t status, error = 0, writeFailed;

    memset(&source, 0, sizeof source);
    source.width = image->width;
    source.height = image->height; /* orientation 0: rows top first */
    memset(&saving, 0, sizeof saving);
    saving.image = image;
    saving.prepared = source;
    memset(saving.colours, 0xFF, sizeof saving.colours);
    memset(&request, 0, sizeof request);
    request.path = path;
    request.source = &source;
    request.bitsPerPixel = 1;
    request.hostField16 = (uintptr_t)&saving;
    request.prepare = prepareCopy;
    request.getRow = fetchRow;
    request.finish = finishCopy;

    hostBufferWrites(WRITE_BUFFER_SIZE);
    status = saveImage(&request);
    hostBufferWrites(0);
    writeFailed = hostTakeWriteFailure(&error);
    if (status != FLT_SUCCESS)
        return fail(path, status);
    if (writeFailed) {
        fprintf(stderr, "host: %s: writing failed: %s\n", path, strerror(error));
        return 1;
    }
    return 0;
}

int main(int argc, char **argv)
{
    struct ModulePath module;
    struct ModuleLibrary library;
    FltInfoFunction info;
    FltLoadFunction loadImage;
    FltSaveFunction saveImage;
    FileInfo fileInfo;
    struct Image image = {0, 0, 0, NULL};
    int32_t status;
    int exitStatus = 1;

    if (argc != 3) {
        fprintf(stderr, "usage: %s IN.xbm OUT.xbm\n", argv[0]);
        return 2;
    }
    argv = utf8Arguments(argc, argv);
    if (argv == NULL) {
        fprintf(stderr, "host: the arguments cannot be had in UTF-8\n");
        return 1;
    }
    if (!modulePath(&module)) {
        fprintf(stderr, "host: the host kernel library is not loaded\n");
        return 1;
    }
    if (!openModule(&library, &module))
        return 1;
    if (!moduleEntryPoints(&library, &info, &loadImage, &saveImage)) {
        fprintf(stderr, "host: %s lacks an entry point\n", modulePathText(&module));
        goto done;
    }

    status = describe(info, argv[1], &fileInfo);
    if (status != FLT_SUCCESS) {
        exitStatus = fail(argv[1], status);
        goto done;
    }
    printf("%d x %d, format %d, %d bit per pixel, %u bytes\n", (int)fileInfo.width, (int)fileInfo.height,
           (int)fileInfo.formatCode, (int)fileInfo.bitsPerPixel, (unsigned)fileInfo.uncompressedSize);
    image.width = fileInfo.width;
    image.height = fileInfo.height;
    if (image.width <= 0 || image.height <= 0) {
        fprintf(stderr, "host: %s: the image is %d x %d\n", argv[1], (int)image.width, (int)image.height);
        goto done;
    }
    image.rowBytes = ((size_t)image.width + 7) / 8;
    if ((size_t)image.height > SIZE_MAX / image.rowBytes ||
        (image.pixels = malloc(image.rowBytes * (size_t)image.height)) == NULL) {
        fprintf(stderr, "host: %s: not enough memory for %d x %d pixels\n", argv[1], (int)image.width,
                (int)image.height);
        goto done;
    }

    status = load(loadImage, argv[1], &image);
    if (status != FLT_SUCCESS) {
        exitStatus = fail(argv[1], status);
        goto done;
    }
    print(&image);
    exitStatus = save(saveImage, argv[2], &image);

done:
    free(image.pixels);
    closeModule(&library);
    return exitStatus;
}
