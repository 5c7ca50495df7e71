// File name extensions as the commands read them: case does not matter.
#ifndef XBMTOOL_FILE_EXTENSIONS_H
#define XBMTOOL_FILE_EXTENSIONS_H

#include <string>

// Whether name ends in extension (given in lower case, with its dot).
bool hasExtension(const std::string &name, const char *extension);

// The extension of an image format that name ends in (".png", ".pbm",
// ".pgm" or ".ppm"), or null.
const char *imageExtensionOf(const std::string &name);

#endif
