// SPDX-License-Identifier: MIT
#include "scratch_folder.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

// Ties a temporary folder to the lifetime of an object. The constructor takes its path from the
// system's makeScratchFolder and throws when that is empty, so the destructor runs only for a
// folder that was made. The destructor first gives the owner rights to the folders and then
// removes the tree.
ScratchFolder::ScratchFolder()
{
    std::string whyNot;
    path_ = makeScratchFolder(whyNot);
    if (path_.empty())
        throw std::runtime_error("cannot make a scratch folder: " + whyNot);
}

ScratchFolder::~ScratchFolder()
{
    std::error_code ignored;
    // A test may have left a folder without write or search rights.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ignored);
    // A folder is yielded before it is entered, so the rights added here are in place when its
    // contents are read.
    for (const auto &entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
        // permissions follows symbolic links, so without this check it could change a folder
        // outside the scratch folder.
        if (entry.is_directory(ignored) && !entry.is_symlink(ignored))
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> ScratchFolder::entries() const
{
    return folderEntries(path_);
}

std::vector<std::string> folderEntries(const std::string &path)
{
    std::vector<std::string> names;
    std::error_code failed;
    for (const auto &entry : std::filesystem::directory_iterator(path, failed))
        names.push_back(entry.path().filename().string());
    // The iterator's order is unspecified; tests compare this list with fixed ones.
    std::sort(names.begin(), names.end());
    return names;
}
