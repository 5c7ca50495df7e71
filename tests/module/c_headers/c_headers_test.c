/* SPDX-License-Identifier: MIT */
/* Every host-facing header, compiled as C. Only inline helpers, types and
 * layout are used, so nothing needs linking. */
#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include "common/xbm_status.h"
#include "entry/flt_entry.h"
#include "host/host_kernel.h"
#include "host/host_records.h"
#include "kernel/host_palettes.h"
#include "kernel/host_write_buffering.h"

static int failures = 0;

static void check(int ok, const char *what)
{
    if (!ok) {
        fprintf(stderr, "FAILED: %s\n", what);
        ++failures;
    }
}

/* Each table row: the constant has its value, its name spells the constant
 * and its message is not empty. */
#define CHECK_STATUS_ROW(value, name, message)                                                               \
    check((name) == (value), #name " has the value " #value);                                                \
    check(fltStatusName(value) != NULL && strcmp(fltStatusName(value), #name) == 0,                          \
          #name " is named " #name);                                                                         \
    check(fltStatusMessage(value) != NULL && fltStatusMessage(value)[0] != '\0', #name " has a message");    \
    check(strlen(message) > 0, #name " has a non-empty message in the table");                               \
    ++rows;

int main(void)
{
    int rows = 0;
    FLT_STATUS_TABLE(CHECK_STATUS_ROW)
    check(rows == 12, "the table has the twelve statuses");

    check(strcmp(fltStatusName(FLT_ERR_SEEK), "FLT_ERR_SEEK") == 0, "FLT_ERR_SEEK by name");
    check(FLT_ERR_SEEK == -4 && FLT_SUCCESS == 1 && FLT_ERR_BAD_CONTENT == -37, "values of the table");
    /* A host callback's own status is outside the table. */
    check(fltStatusName(0) == NULL && fltStatusMessage(0) == NULL, "no name for 0");
    check(fltStatusName(-2) == NULL && fltStatusName(2) == NULL, "no name for -2 and 2");

    /* The entry points and kernel services have the types a host looks
     * them up by (unevaluated: nothing is linked). */
    check(_Generic(&fltInfo, FltInfoFunction : 1, default : 0), "fltInfo type");
    check(_Generic(&fltLoad, FltLoadFunction : 1, default : 0), "fltLoad type");
    check(_Generic(&fltSave, FltSaveFunction : 1, default : 0), "fltSave type");
    check(_Generic(&hostOpen, int32_t(*)(const char *, int32_t, int32_t) : 1, default : 0), "hostOpen type");
    check(_Generic(&hostPaletteEntries, int32_t(*)(HostPalette, uint8_t *, int32_t) : 1, default : 0),
          "hostPaletteEntries type");
    check(_Generic(&hostBufferWrites, void (*)(uint32_t) : 1, default : 0), "hostBufferWrites type");
    check(_Generic(&hostTakeWriteFailure, int32_t(*)(int32_t *) : 1, default : 0),
          "hostTakeWriteFailure type");

    /* The bitmap descriptor holds only 32-bit fields: the same offsets on
     * every build. */
    check(offsetof(BitmapDescriptor, width) == 8 && offsetof(BitmapDescriptor, height) == 12,
          "descriptor width and height at 8 and 12");
    check(offsetof(BitmapDescriptor, palette) == 40 && offsetof(BitmapDescriptor, orientation) == 44 &&
              offsetof(BitmapDescriptor, hostField48) == 48,
          "descriptor palette, orientation and field 48");
    check(offsetof(FileInfo, uncompressedSize) == 36 && offsetof(FileInfo, hostField64) == 64,
          "file info size at 36, field 64");

    if (failures == 0)
        printf("C headers: %d statuses checked\n", rows);
    return failures == 0 ? 0 : 1;
}
