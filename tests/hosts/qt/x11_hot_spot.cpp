// SPDX-License-Identifier: MIT
#include "x11_hot_spot.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

bool x11HotSpot(const char *path, int &x, int &y)
{
    unsigned int width = 0;
    unsigned int height = 0;
    unsigned char *data = nullptr;
    // The call also allocates the bitmap's bits, unwanted here; on failure data keeps its null and
    // nothing is freed.
    const int status = XReadBitmapFileData(path, &width, &height, &data, &x, &y);
    if (data != nullptr)
        XFree(data);
    return status == BitmapSuccess;
}
