// SPDX-License-Identifier: MIT
#include "system/folders.h"
#include "xbmhost/system/win32/text.h"

int openReadableFolder(const char *path)
{
    return openFolder(path);
}

std::string scratchFolderPath()
{
    wchar_t path[MAX_PATH + 1] = {};
    DWORD length = GetTempPathW(MAX_PATH + 1, path);
    if (length == 0 || length > MAX_PATH)
        return ".";
    // "C:\Temp\" as "C:\Temp", but "C:\" as it is.
    if (length > 3 && path[length - 1] == L'\\')
        --length;
    return utf8FromWide(path, length);
}
