// SPDX-License-Identifier: MIT
// What the Windows files share: paths between the tool's UTF-8 and the
// system's UTF-16, the system's words for its error codes, and the path of
// an open folder.
#ifndef XBMHOST_WIN32_TEXT_H
#define XBMHOST_WIN32_TEXT_H

#include <windows.h>

#include <string>

// UTF-8 to UTF-16; false, with errno EILSEQ, for bytes that are not UTF-8.
bool wideFromUtf8(const std::string &text, std::wstring &wide);
// UTF-16 to UTF-8, an unpaired surrogate as U+FFFD.
std::string utf8FromWide(const wchar_t *wide, size_t length);

// FormatMessageW's text for error, in UTF-8, without its final full stop
// and line break.
std::string systemMessage(DWORD error);

// The errno that matches a Windows error code, for the callers that take
// errno.
int errnoFromWindows(DWORD error);

// The system's handle of a C runtime descriptor.
HANDLE handleOf(int fd);

// The full path of the folder open as folderFd (system/folders.h), joined
// with name when it is not empty; false with errno set on failure.
bool pathInFolder(int folderFd, const std::string &name, std::wstring &path);

#endif
