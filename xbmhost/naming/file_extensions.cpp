// SPDX-License-Identifier: MIT
#include "xbmhost/naming/file_extensions.h"

#include <cstring>

#include "xbmhost/system/paths.h"

// Reads file names by their endings: an extension is compared byte by byte with ASCII capitals
// folded, and a stem is the last path component cut at its last dot.
bool hasExtension(const std::string &name, const char *extension)
{
    const size_t length = std::strlen(extension);
    // Without this test the index below would wrap around for a name shorter than the extension.
    if (name.size() < length)
        return false;
    for (size_t i = 0; i < length; ++i) {
        char c = name[name.size() - length + i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != extension[i])
            return false;
    }
    return true;
}

std::string fileStem(const std::string &path)
{
    const size_t slash = lastSeparator(path);
    std::string stem = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = stem.rfind('.');
    if (dot != std::string::npos && dot > 0)
        stem.erase(dot);
    return stem;
}

const char *imageExtensionOf(const std::string &name)
{
    // The result points to a string literal, so it stays valid whatever happens to name.
    for (const char *extension : {".png", ".pbm", ".pgm", ".ppm"}) {
        if (hasExtension(name, extension))
            return extension;
    }
    return nullptr;
}
