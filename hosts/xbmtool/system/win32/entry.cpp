// SPDX-License-Identifier: MIT
// On Windows the arguments are taken as the system keeps them, in UTF-16,
// and given to the tool in UTF-8 whatever the console's code page. The
// standard streams carry bytes as they are (no CR before each LF, no end
// at a Ctrl-Z), and a console shows what the tool writes as UTF-8 for as
// long as it runs.
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "system/entry.h"
#include "xbmhost/system/win32/text.h"

int main()
{
    int count = 0;
    wchar_t **wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) {
        std::fputs("xbmtool: cannot read the command line\n", stderr);
        return 1;
    }
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i)
        arguments.push_back(utf8FromWide(wide[i], std::wcslen(wide[i])));
    LocalFree(wide);
    std::vector<char *> argv;
    for (std::string &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    for (const int fd : {0, 1, 2})
        _setmode(fd, _O_BINARY);
    const UINT codePage = GetConsoleOutputCP();
    if (codePage != 0)
        SetConsoleOutputCP(CP_UTF8);
    const int status = toolMain(count, argv.data());
    std::fflush(stdout);
    std::fflush(stderr);
    if (codePage != 0)
        SetConsoleOutputCP(codePage);
    return status;
}
