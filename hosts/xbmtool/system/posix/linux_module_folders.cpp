// SPDX-License-Identifier: MIT
#include "system/module_folders.h"

#include <sys/types.h>
#include <unistd.h>

// Where the module sits relative to an installed bin/, set by the build.
#ifndef XBMTOOL_MODULE_RELATIVE_DIR
#define XBMTOOL_MODULE_RELATIVE_DIR "../lib"
#endif

namespace {

std::string executableFolder()
{
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return ".";
    const std::string exe(path, static_cast<size_t>(length));
    const size_t slash = exe.rfind('/');
    return slash == std::string::npos ? "." : exe.substr(0, slash);
}

} // namespace

void moduleFolders(std::string (&folders)[kModuleFolders])
{
    const std::string folder = executableFolder();
    folders[0] = folder;
    folders[1] = folder + "/" XBMTOOL_MODULE_RELATIVE_DIR;
}
