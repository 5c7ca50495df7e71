// SPDX-License-Identifier: MIT
// The module sits beside the executable, in the build tree as in an
// installed bin/.
#include "system/module_folders.h"

#include "xbmhost/system/win32/text.h"

namespace {

std::string executableFolder()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return ".";
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        if (path.size() >= 32768)
            return ".";
        path.resize(path.size() * 2);
    }
    const size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos)
        return ".";
    return utf8FromWide(path.data(), slash);
}

} // namespace

void moduleFolders(std::string (&folders)[kModuleFolders])
{
    const std::string folder = executableFolder();
    folders[0] = folder;
    folders[1] = folder;
}
