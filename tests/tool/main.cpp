// The end-to-end tests run either the xbmtool of the build tree or, with
// --installed, the one installed into the test prefix.
#include <gtest/gtest.h>

#include <cstring>

#include "tool_runner.h"

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    bool installed = false;
    for (int i = 1; i < argc; ++i)
        installed = installed || std::strcmp(argv[i], "--installed") == 0;
    selectInstalledTool(installed);
    return RUN_ALL_TESTS();
}
