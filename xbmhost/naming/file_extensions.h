// SPDX-License-Identifier: MIT
// File name extensions as the commands read them: case does not matter.
#ifndef XBMHOST_FILE_EXTENSIONS_H
#define XBMHOST_FILE_EXTENSIONS_H

#include <string>

// Whether name ends in extension (given in lower case, with its dot).
bool hasExtension(const std::string &name, const char *extension);

// path's last component without its extension, the part from its last dot
// on (a dot that begins the name starts no extension): "a/b.c.xbm" gives
// "b.c", ".face" stays ".face". Empty when path ends in a slash.
std::string fileStem(const std::string &path);

// The extension of an image format that name ends in (".png", ".pbm",
// ".pgm" or ".ppm"), or null.
const char *imageExtensionOf(const std::string &name);

#endif
