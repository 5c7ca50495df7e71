// SPDX-License-Identifier: MIT
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "scratch_folder.h"

// Makes scratch folders below the Windows temporary folder, trying up to 100 names built from the
// process id, the tick count and the attempt number. The full device is always refused with a
// reason.
std::string makeScratchFolder(std::string &whyNot)
{
    std::error_code failed;
    const std::filesystem::path base = std::filesystem::temp_directory_path(failed);
    if (failed) {
        whyNot = failed.message();
        return std::string();
    }
    // CreateDirectoryW fails on a name that exists: a name is ours once made.
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        // The longest name takes 9 + 10 + 1 + 10 + 1 + 2 = 33 characters and a terminating zero.
        char name[48];
        snprintf(name, sizeof name, "xbm-test-%lu-%lu-%u", static_cast<unsigned long>(GetCurrentProcessId()),
                 static_cast<unsigned long>(GetTickCount()), attempt);
        const std::filesystem::path folder = base / name;
        if (CreateDirectoryW(folder.c_str(), nullptr))
            return folder.generic_string();
        const DWORD error = GetLastError();
        // Only a taken name is worth another try; a different error would most likely come back
        // for the next name too.
        if (error != ERROR_ALREADY_EXISTS) {
            whyNot = "CreateDirectoryW failed with error " + std::to_string(error);
            return std::string();
        }
    }
    whyNot = "every name tried exists";
    return std::string();
}

bool makeFullDevice(const std::string &, std::string &whyNot)
{
    whyNot = "Windows has no device that refuses every write for lack of space";
    return false;
}
