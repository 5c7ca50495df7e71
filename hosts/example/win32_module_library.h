/* SPDX-License-Identifier: MIT */
/* hosts/example/host.c's module loading on Windows: LoadLibraryW, and the
 * arguments taken as UTF-16 and passed on in UTF-8, the kernel's encoding
 * of paths. See module_library.h. */
#ifndef EXAMPLES_WIN32_MODULE_LIBRARY_H
#define EXAMPLES_WIN32_MODULE_LIBRARY_H

#include <windows.h>

#include <shellapi.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include "entry/flt_entry.h"

#define MODULE_FILE_NAME L"libxbmflt.dll"
#define KERNEL_FILE_NAME L"libhostkernel.dll"

struct ModulePath {
    wchar_t path[32768];
    char text[3 * 32768]; /* path in UTF-8, for messages */
};

struct ModuleLibrary {
    HMODULE handle;
};

static int modulePath(struct ModulePath *module)
{
#ifdef XBMFLT_MODULE
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, XBMFLT_MODULE, -1, module->path,
                            (int)(sizeof module->path / sizeof module->path[0])) == 0)
        return 0;
#else
    /* The kernel DLL this program imports, loaded with it. */
    const HMODULE kernel = GetModuleHandleW(KERNEL_FILE_NAME);
    const DWORD room = (DWORD)(sizeof module->path / sizeof module->path[0]);
    DWORD length;
    wchar_t *slash;
    if (kernel == NULL)
        return 0;
    length = GetModuleFileNameW(kernel, module->path, room);
    if (length == 0 || length >= room)
        return 0;
    slash = wcsrchr(module->path, L'\\');
    if (slash == NULL || (size_t)(slash + 1 - module->path) + wcslen(MODULE_FILE_NAME) >= room)
        return 0;
    wcscpy(slash + 1, MODULE_FILE_NAME);
#endif
    if (WideCharToMultiByte(CP_UTF8, 0, module->path, -1, module->text, (int)sizeof module->text, NULL,
                            NULL) == 0)
        snprintf(module->text, sizeof module->text, "%s", "the module");
    return 1;
}

static const char *modulePathText(const struct ModulePath *module)
{
    return module->text;
}

static int loadModule(struct ModuleLibrary *library, const struct ModulePath *module)
{
    library->handle = LoadLibraryW(module->path);
    return library->handle != NULL;
}

static void printLoadFailure(const struct ModulePath *module)
{
    fprintf(stderr, "host: %s: LoadLibraryW failed with error %lu\n", module->text,
            (unsigned long)GetLastError());
}

static ModuleFunction moduleFunction(struct ModuleLibrary *library, const char *name)
{
    return (ModuleFunction)GetProcAddress(library->handle, name);
}

static void closeModule(struct ModuleLibrary *library)
{
    FreeLibrary(library->handle);
}

/* main's argv is in the ANSI code page, which cannot spell every name:
 * the UTF-16 command line is the true one. The strings live until the
 * program ends. */
static char **utf8Arguments(int argc, char **argv)
{
    int count = 0, i, converted = 0;
    wchar_t **wide = CommandLineToArgvW(GetCommandLineW(), &count);
    char **arguments = NULL;
    (void)argv;
    if (wide != NULL && count == argc)
        arguments = (char **)calloc((size_t)count + 1, sizeof *arguments);
    for (; arguments != NULL && converted < count; ++converted) {
        const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide[converted], -1, NULL, 0, NULL, NULL);
        arguments[converted] = bytes > 0 ? (char *)malloc((size_t)bytes) : NULL;
        if (arguments[converted] == NULL ||
            WideCharToMultiByte(CP_UTF8, 0, wide[converted], -1, arguments[converted], bytes, NULL, NULL) !=
                bytes)
            break;
    }
    if (arguments != NULL && converted < count) {
        for (i = 0; i <= converted; ++i)
            free(arguments[i]);
        free(arguments);
        arguments = NULL;
    }
    if (wide != NULL)
        LocalFree(wide);
    return arguments;
}

#endif
