// SPDX-License-Identifier: MIT
// The comparisons link libnetpbm and libpng themselves rather than opening
// them on first use, so both are always there.
#include "images/image_libraries.h"

const char *libnetpbmMissing()
{
    return nullptr;
}

const char *libpngMissing()
{
    return nullptr;
}
