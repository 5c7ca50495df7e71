// SPDX-License-Identifier: MIT
#include "xbmhost/naming/image_name.h"

#include "xbmhost/naming/file_extensions.h"

namespace {

const char kNoName[] = "noname";
// A file name's limit; the module cuts names far shorter anyway.
constexpr size_t kLongestFileName = 255;

// The module's own rule, applied here so that a name that is not a file
// name ("a/b", "..") still reaches it whole.
std::string identifierOf(const std::string &text)
{
    std::string name = text;
    for (char &c : name) {
        const bool keep =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!keep)
            c = '_';
    }
    return name;
}

} // namespace

std::string imageFileName(const std::string &nameOption, const std::string &in,
                          const std::string &outFileName)
{
    if (!nameOption.empty())
        return identifierOf(nameOption);
    if (!outFileName.empty())
        return outFileName;
    if (in == "-")
        return kNoName;
    std::string stem = fileStem(in);
    if (stem.size() > kLongestFileName)
        stem.resize(kLongestFileName);
    return stem.empty() ? kNoName : identifierOf(stem);
}
