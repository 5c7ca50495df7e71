// SPDX-License-Identifier: MIT
#include "xbmhost/system/paths.h"

// Splits paths at '/', '\' or a drive's ':', and keeps the separator where it belongs to a root.
size_t lastSeparator(const std::string &path)
{
    return path.find_last_of("/\\:");
}

bool endsARoot(const std::string &path, size_t position)
{
    // In "C:\x" the last separator is at 2, after the ':', so the folder stays "C:\".
    return position == 0 || path[position] == ':' || (position == 2 && path[1] == ':');
}

std::string joinPath(const std::string &folder, const std::string &name)
{
    if (!folder.empty() && (folder.back() == '/' || folder.back() == '\\' || folder.back() == ':'))
        return folder + name;
    return folder + "\\" + name;
}
