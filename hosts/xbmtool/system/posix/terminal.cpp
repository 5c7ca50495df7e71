// SPDX-License-Identifier: MIT
#include "system/terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

// Asks the terminal for its window size, treating a width of zero as unknown.
int64_t standardOutputColumns()
{
    struct winsize size {};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 0;
}
