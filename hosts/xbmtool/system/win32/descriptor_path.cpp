// SPDX-License-Identifier: MIT
// Windows has no name that opens an open file's handle: the spooled input
// keeps a name of its own.
#include "system/descriptor_path.h"

bool pathOfDescriptor(int, std::string &)
{
    return false;
}
