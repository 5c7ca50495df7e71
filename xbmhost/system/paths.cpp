// SPDX-License-Identifier: MIT
#include "xbmhost/system/paths.h"

std::string folderPart(const std::string &path)
{
    const size_t slash = lastSeparator(path);
    if (slash == std::string::npos)
        return ".";
    // Without its separator a root would name another folder, or none.
    return path.substr(0, endsARoot(path, slash) ? slash + 1 : slash);
}

std::string lastComponent(const std::string &path)
{
    const size_t slash = lastSeparator(path);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
