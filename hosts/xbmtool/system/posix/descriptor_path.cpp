// SPDX-License-Identifier: MIT
#include "system/descriptor_path.h"

// Reports that no path reopens a descriptor, leaving the string untouched.
bool pathOfDescriptor(int, std::string &)
{
    return false;
}
