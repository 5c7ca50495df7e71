// SPDX-License-Identifier: MIT
// On POSIX the arguments arrive as bytes, which the tool takes as they are.
#include "system/entry.h"

int main(int argc, char **argv)
{
    return toolMain(argc, argv);
}
