// SPDX-License-Identifier: MIT
// LoadLibraryW: every function of a DLL is bound at its load, so both uses
// are the same here.
#include "xbmhost/system/libraries.h"

#include <string>

#include "xbmhost/system/paths.h"
#include "xbmhost/system/win32/text.h"

namespace {

// The last failure's words, kept for libraryFailure as dlerror keeps its
// own.
std::string &lastFailure()
{
    static std::string words;
    return words;
}

} // namespace

void *openLibrary(const char *path, LibraryUse)
{
    std::wstring wide;
    if (!wideFromUtf8(path, wide)) {
        lastFailure() = "the path is not UTF-8";
        return nullptr;
    }
    // No dialogue box for a DLL that cannot be loaded: the failure is the
    // tool's to report.
    const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE library = LoadLibraryW(wide.c_str());
    const DWORD error = GetLastError();
    SetErrorMode(previous);
    if (library == nullptr)
        lastFailure() = systemMessage(error);
    return reinterpret_cast<void *>(library);
}

void *librarySymbol(void *library, const char *name)
{
    return reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(library), name));
}

const char *libraryFailure()
{
    return lastFailure().empty() ? "unknown reason" : lastFailure().c_str();
}

void closeLibrary(void *library)
{
    FreeLibrary(static_cast<HMODULE>(library));
}

std::string folderOfLibraryAt(const void *address)
{
    HMODULE library = nullptr;
    const DWORD flags = GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
    if (GetModuleHandleExW(flags, static_cast<LPCWSTR>(address), &library) == 0)
        return "";
    // The longest path Windows has; one that fills it is refused, not cut.
    std::wstring file(32768, L'\0');
    const DWORD length = GetModuleFileNameW(library, file.data(), static_cast<DWORD>(file.size()));
    if (length == 0 || length >= file.size())
        return "";
    return folderPart(utf8FromWide(file.data(), length));
}
