// SPDX-License-Identifier: MIT
#include "common/xbm_status.h"
#include "entry/xbm_entry.h"

namespace {

bool isIdentifierByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

} // namespace

int32_t xbmImageName(const char *path, char *name, size_t nameSize)
{
    const char *component = path;
    for (const char *p = path; *p != '\0'; ++p) {
        if (*p == '/' || *p == '\\')
            component = p + 1;
    }
    // Anything else could end the identifier and inject C text into the
    // header: a line end, a brace, a comma, a comment opener.
    size_t length = 0;
    for (; length + 1 < nameSize && component[length] != '\0'; ++length)
        name[length] = isIdentifierByte(component[length]) ? component[length] : '_';
    if (nameSize > 0)
        name[length] = '\0';
    return FLT_SUCCESS;
}
