// SPDX-License-Identifier: MIT
// The end-to-end tests on Windows: the xbmtool.exe of the build tree.
#include <gtest/gtest.h>

#include "tool_runner.h"

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    selectInstalledTool(false);
    return RUN_ALL_TESTS();
}
