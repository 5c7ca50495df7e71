// SPDX-License-Identifier: MIT
// The end-to-end tests run either the xbmtool of the build tree or, with
// --installed, the one installed into the test prefix.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

#include "tool_runner.h"

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // A tool that stops reading its standard input must not end the tests
    // that feed it; each tool starts with the default action again.
    std::signal(SIGPIPE, SIG_IGN);
    bool installed = false;
    for (int i = 1; i < argc; ++i)
        installed = installed || std::strcmp(argv[i], "--installed") == 0;
    selectInstalledTool(installed);
    return RUN_ALL_TESTS();
}
