// SPDX-License-Identifier: MIT
#include "system/module_folders.h"

#include <dlfcn.h>

// Set by the build: the kernel library's soname, and where the module sits
// relative to the installed kernel library.
#ifndef XBMTOOL_KERNEL_SONAME
#define XBMTOOL_KERNEL_SONAME "libhostkernel.so.1"
#endif
#ifndef XBMTOOL_MODULE_FROM_KERNEL_DIR
#define XBMTOOL_MODULE_FROM_KERNEL_DIR "xbmflt"
#endif

namespace {

// The kernel library is loaded already, as the tool needs it: opening it
// again finds that copy, and one of its functions tells its file.
std::string kernelFolder()
{
    void *kernel = dlopen(XBMTOOL_KERNEL_SONAME, RTLD_LAZY | RTLD_LOCAL);
    if (kernel == nullptr)
        return ".";
    std::string file;
    Dl_info info{};
    void *function = dlsym(kernel, "hostOpen");
    if (function != nullptr && dladdr(function, &info) != 0 && info.dli_fname != nullptr)
        file = info.dli_fname;
    dlclose(kernel);
    const size_t slash = file.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : file.substr(0, slash);
}

} // namespace

void moduleFolders(std::string (&folders)[kModuleFolders])
{
    const std::string folder = kernelFolder();
    folders[0] = folder;
    folders[1] = folder + "/" XBMTOOL_MODULE_FROM_KERNEL_DIR;
}
