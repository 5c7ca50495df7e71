/* SPDX-License-Identifier: MIT */
/* hosts/example/host.c's module loading on POSIX: dlopen. See module_library.h. */
#ifndef EXAMPLES_POSIX_MODULE_LIBRARY_H
#define EXAMPLES_POSIX_MODULE_LIBRARY_H

#define _GNU_SOURCE /* dl_iterate_phdr */
#include <dlfcn.h>
#include <link.h>
#include <stdio.h>
#include <string.h>

#include "entry/flt_entry.h"

#define MODULE_FILE_NAME "xbmflt/libxbmflt.so"
#define KERNEL_FILE_PREFIX "libhostkernel.so"

struct ModulePath {
    char path[4096];
};

struct ModuleLibrary {
    void *handle;
};

/* dl_iterate_phdr callback: the module's path, from the kernel library's. */
static int findBesideKernel(struct dl_phdr_info *info, size_t size, void *data)
{
    struct ModulePath *module = (struct ModulePath *)data;
    const char *slash = strrchr(info->dlpi_name, '/');
    size_t folderLength;
    (void)size;
    if (slash == NULL || strncmp(slash + 1, KERNEL_FILE_PREFIX, strlen(KERNEL_FILE_PREFIX)) != 0)
        return 0;
    folderLength = (size_t)(slash + 1 - info->dlpi_name);
    if (folderLength + sizeof MODULE_FILE_NAME > sizeof module->path)
        return 0;
    memcpy(module->path, info->dlpi_name, folderLength);
    memcpy(module->path + folderLength, MODULE_FILE_NAME, sizeof MODULE_FILE_NAME);
    return 1;
}

static int modulePath(struct ModulePath *module)
{
#ifdef XBMFLT_MODULE
    snprintf(module->path, sizeof module->path, "%s", XBMFLT_MODULE);
    return 1;
#else
    return dl_iterate_phdr(findBesideKernel, module);
#endif
}

static const char *modulePathText(const struct ModulePath *module)
{
    return module->path;
}

static int loadModule(struct ModuleLibrary *library, const struct ModulePath *module)
{
    library->handle = dlopen(module->path, RTLD_NOW | RTLD_LOCAL);
    return library->handle != NULL;
}

static void printLoadFailure(const struct ModulePath *module)
{
    (void)module; /* dlerror's words name it */
    fprintf(stderr, "host: %s\n", dlerror());
}

static ModuleFunction moduleFunction(struct ModuleLibrary *library, const char *name)
{
    /* POSIX's way to turn dlsym's object pointer into a function pointer. */
    ModuleFunction function;
    *(void **)&function = dlsym(library->handle, name);
    return function;
}

static void closeModule(struct ModuleLibrary *library)
{
    dlclose(library->handle);
}

/* POSIX paths are bytes, passed on as they are. */
static char **utf8Arguments(int argc, char **argv)
{
    (void)argc;
    return argv;
}

#endif
