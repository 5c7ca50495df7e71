/* SPDX-License-Identifier: MIT */
/* How hosts/example/host.c finds and loads the module on this platform, one
 * header per system (the host is one file to compile, so the headers hold
 * the code):
 *
 *   posix_module_library.h  dlopen, the kernel library found with
 *                           dl_iterate_phdr
 *   win32_module_library.h  LoadLibraryW, the kernel DLL found with
 *                           GetModuleHandleW; UTF-8 arguments
 *
 * Each defines what only its system does:
 *
 *   struct ModulePath;       where the module is
 *   int modulePath(struct ModulePath *module);
 *                            the module beside the host kernel library the
 *                            program was linked with, or XBMFLT_MODULE when
 *                            built with -DXBMFLT_MODULE='"/path/to/module"';
 *                            0 when the kernel library is not loaded
 *   const char *modulePathText(const struct ModulePath *module);
 *   struct ModuleLibrary;    a loaded module
 *   int loadModule(struct ModuleLibrary *library, const struct ModulePath *module);
 *                            0 when the system cannot load it
 *   void printLoadFailure(const struct ModulePath *module);
 *                            why the last loadModule failed, on stderr
 *   ModuleFunction moduleFunction(struct ModuleLibrary *library, const char *name);
 *                            the function exported as name; null when none
 *   void closeModule(struct ModuleLibrary *library);
 *   char **utf8Arguments(int argc, char **argv);
 *                            the arguments in UTF-8, as the kernel takes
 *                            paths; null when they cannot be had
 *
 * and this header, once for every system:
 *
 *   int openModule(struct ModuleLibrary *library, const struct ModulePath *module);
 *                            0 after printing why not
 *   int moduleEntryPoints(struct ModuleLibrary *library, FltInfoFunction *info,
 *                         FltLoadFunction *load, FltSaveFunction *save);
 *                            0 when one is missing
 *
 * Included first: the POSIX header asks the C library for dl_iterate_phdr
 * before any other header is read. */
#ifndef EXAMPLES_MODULE_LIBRARY_H
#define EXAMPLES_MODULE_LIBRARY_H

/* A function of no particular type, as a library's symbol is found. */
typedef void (*ModuleFunction)(void);

#if defined(_WIN32)
#include "win32_module_library.h"
#else
#include "posix_module_library.h"
#endif

static int openModule(struct ModuleLibrary *library, const struct ModulePath *module)
{
    if (loadModule(library, module))
        return 1;
    printLoadFailure(module);
    return 0;
}

/* Going through ModuleFunction says that each conversion is meant. */
static int moduleEntryPoints(struct ModuleLibrary *library, FltInfoFunction *info, FltLoadFunction *load,
                             FltSaveFunction *save)
{
    *info = (FltInfoFunction)moduleFunction(library, "fltInfo");
    *load = (FltLoadFunction)moduleFunction(library, "fltLoad");
    *save = (FltSaveFunction)moduleFunction(library, "fltSave");
    return *info != NULL && *load != NULL && *save != NULL;
}

#endif
