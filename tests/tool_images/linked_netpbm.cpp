// SPDX-License-Identifier: MIT
// The PBM comparison links libnetpbm itself rather than opening it on first
// use, so the library is always there.
#include "images/image_libraries.h"

const char *libnetpbmMissing()
{
    return nullptr;
}
