// SPDX-License-Identifier: MIT
#include "system/terminal.h"

#include <windows.h>

int64_t standardOutputColumns()
{
    CONSOLE_SCREEN_BUFFER_INFO console{};
    if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &console))
        return 0;
    // Both edges are inclusive: a window from column 0 to column 79 is 79 - 0 + 1 = 80 wide.
    const int64_t columns = static_cast<int64_t>(console.srWindow.Right) - console.srWindow.Left + 1;
    return columns > 0 ? columns : 0;
}
