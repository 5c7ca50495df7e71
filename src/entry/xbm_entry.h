// SPDX-License-Identifier: MIT
// Helpers of the entry points, visible to the module's own code and tests.
#ifndef XBM_ENTRY_H
#define XBM_ENTRY_H

#include <stddef.h>
#include <stdint.h>

#include "host/host_records.h"

// The size of the buffer that holds an image name, terminator included.
constexpr size_t XBM_IMAGE_NAME_SIZE = 256;

// Whether the file on request->fileHandle opens like drawing-exchange (DXF)
// text: a first token "999", or "0" followed by "SECTION" (ASCII case
// ignored). Reads up to 1024 bytes from offset 0; on yes the file is put back
// at offset 0.
bool xbmLooksLikeDxf(const InfoRequest *request);

// Derives a C identifier from the last component of path (after the last '/'
// or '\\'): at most nameSize - 1 bytes of it, every byte that is not an ASCII
// letter, digit or underscore turned into '_'. Returns FLT_SUCCESS.
int32_t xbmImageName(const char *path, char *name, size_t nameSize);

#endif
