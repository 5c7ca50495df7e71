// SPDX-License-Identifier: MIT
#include "commands/terminal_width.h"

#include <cstdlib>

#include "system/terminal.h"

namespace {

// Beyond any terminal; keeps the number far from overflow.
constexpr int64_t kMostColumns = 1000000;

// Gives 0 for an unset or empty COLUMNS and for a character that is not a digit, as in 80x.
int64_t columnsFromEnvironment()
{
    const char *text = std::getenv("COLUMNS");
    if (text == nullptr || *text == '\0')
        return 0;
    int64_t columns = 0;
    for (const char *p = text; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9')
            return 0;
        columns = columns * 10 + (*p - '0');
        // Tested after each digit, so the product above stays below about ten million however long
        // the text is.
        if (columns > kMostColumns)
            return kMostColumns;
    }
    return columns;
}

} // namespace

int64_t terminalColumns()
{
    const int64_t fromEnvironment = columnsFromEnvironment();
    // COLUMNS=0 also falls through to the terminal.
    if (fromEnvironment > 0)
        return fromEnvironment;
    return standardOutputColumns();
}
