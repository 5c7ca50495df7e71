// SPDX-License-Identifier: MIT
// The Windows kernel's paths: UTF-8 as the module passes them, opened as
// the UTF-16 names Windows keeps, and paths longer than MAX_PATH.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "host/host_kernel.h"
#include "scratch_folder.h"

namespace {

std::wstring wide(const std::string &utf8)
{
    const int units = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
    std::wstring text(static_cast<size_t>(units > 0 ? units : 1), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, text.data(), units);
    text.resize(text.size() - 1);
    return text;
}

// The "\\?\" form of an absolute path given with '/' or '\': it reaches
// any length, through calls that do not go through the kernel.
std::wstring unlimited(const std::string &utf8)
{
    std::wstring path = wide(utf8);
    for (wchar_t &c : path)
        c = c == L'/' ? L'\\' : c;
    return L"\\\\?\\" + path;
}

std::string readThroughKernel(const std::string &path)
{
    const int32_t handle = hostOpen(path.c_str(), HOST_OPEN_READ_FLAGS, HOST_OPEN_READ_MODE);
    if (handle < 0)
        return "<not opened>";
    char bytes[64];
    const int32_t got = hostRead(handle, bytes, sizeof bytes);
    hostClose(handle);
    return got < 0 ? "<not read>" : std::string(bytes, static_cast<size_t>(got));
}

bool writeThroughKernel(const std::string &path, const std::string &bytes)
{
    const int32_t handle = hostOpen(path.c_str(), HOST_OPEN_WRITE_FLAGS, HOST_OPEN_WRITE_MODE);
    if (handle < 0)
        return false;
    const bool written = hostWrite(handle, bytes.data(), static_cast<uint32_t>(bytes.size())) ==
                         static_cast<int32_t>(bytes.size());
    hostClose(handle);
    return written;
}

TEST(Win32Paths, Utf8NamesAreTheFilesUtf16Names)
{
    ScratchFolder scratch;
    // e acute, a CJK pair and a character outside the BMP (a surrogate pair).
    const std::string name = "caf\xC3\xA9_\xE6\x97\xA5\xE6\x9C\xAC_\xF0\x9F\x90\x88.xbm";
    const std::string path = scratch.file(name);
    ASSERT_TRUE(writeThroughKernel(path, "written"));
    // Windows holds the name the UTF-8 spells.
    const std::wstring expected = L"caf\u00E9_\u65E5\u672C_\U0001F408.xbm";
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW((wide(scratch.path()) + L"\\*.xbm").c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(found.cFileName == expected);
    EXPECT_FALSE(FindNextFileW(search, &found)) << "one file only";
    FindClose(search);
    EXPECT_EQ(readThroughKernel(path), "written");
}

TEST(Win32Paths, BytesThatAreNotUtf8OpenNothing)
{
    ScratchFolder scratch;
    // Latin-1 e acute alone, and an overlong '/'.
    for (const char *name : {"caf\xE9.xbm", "a\xC0\xAF.xbm"}) {
        SCOPED_TRACE(name);
        EXPECT_LT(hostOpen(scratch.file(name).c_str(), HOST_OPEN_WRITE_FLAGS, HOST_OPEN_WRITE_MODE), 0);
    }
    EXPECT_TRUE(scratch.entries().empty());
}

TEST(Win32Paths, PathsLongerThanMaxPath)
{
    ScratchFolder scratch;
    // Folders of 60 characters, five deep: over 300 characters in all.
    std::string folder = scratch.path();
    std::vector<std::wstring> made;
    for (int depth = 0; depth < 5; ++depth) {
        folder += "/" + std::string(58, static_cast<char>('a' + depth)) + std::to_string(depth) + "_";
        ASSERT_TRUE(CreateDirectoryW(unlimited(folder).c_str(), nullptr)) << GetLastError();
        made.push_back(unlimited(folder));
    }
    const std::string path = folder + "/long.xbm";
    ASSERT_GT(path.size(), static_cast<size_t>(MAX_PATH));
    EXPECT_TRUE(writeThroughKernel(path, "far down"));
    EXPECT_NE(GetFileAttributesW(unlimited(path).c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(readThroughKernel(path), "far down");
    // Relative to a current folder that is itself long, with '..' in it.
    wchar_t current[MAX_PATH];
    ASSERT_GT(GetCurrentDirectoryW(MAX_PATH, current), 0u);
    ASSERT_TRUE(SetCurrentDirectoryW(wide(scratch.path()).c_str()));
    const std::string relative = folder.substr(scratch.path().size() + 1) + "/../" +
                                 folder.substr(folder.rfind('/') + 1) + "/long.xbm";
    EXPECT_EQ(readThroughKernel(relative), "far down");
    ASSERT_TRUE(SetCurrentDirectoryW(current));

    // The scratch folder's own removal does not reach this far.
    DeleteFileW(unlimited(path).c_str());
    for (auto at = made.rbegin(); at != made.rend(); ++at)
        EXPECT_TRUE(RemoveDirectoryW(at->c_str())) << GetLastError();
}

} // namespace
