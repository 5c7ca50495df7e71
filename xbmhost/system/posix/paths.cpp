// SPDX-License-Identifier: MIT
#include "xbmhost/system/paths.h"

// Splits and joins paths at '/' alone; a separator at 0 is the root, so the folder of "/etc" is
// "/".
size_t lastSeparator(const std::string &path)
{
    return path.rfind('/');
}

bool endsARoot(const std::string &, size_t position)
{
    return position == 0;
}

std::string joinPath(const std::string &folder, const std::string &name)
{
    return !folder.empty() && folder.back() == '/' ? folder + name : folder + "/" + name;
}
