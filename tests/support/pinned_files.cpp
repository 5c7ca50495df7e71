// SPDX-License-Identifier: MIT
#include "pinned_files.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <system_error>

// Sorts a folder's regular files and a manifest's names into present, missing and others by
// comparing two ordered sets. The other two functions work on that result: one turns the present
// names into paths, the other words a note about the others. A manifest that does not open leaves
// manifestRead false and names nothing, so the regular files found all land in others.
PinnedFiles pinnedFilesIn(const std::string &folder, const std::string &manifest, const std::string &set)
{
    PinnedFiles pinned;
    const std::string prefix = set + "/";
    std::set<std::string> named;
    std::ifstream in(manifest, std::ios::binary);
    pinned.manifestRead = static_cast<bool>(in);
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, prefix.size(), prefix) != 0)
            continue;
        // The name stops at the first space or carriage return, else at the line's end: with set
        // "x11", "x11/star 12" gives "star".
        const size_t end = line.find_first_of(" \r", prefix.size());
        named.insert(line.substr(prefix.size(), end == std::string::npos ? end : end - prefix.size()));
    }

    std::set<std::string> held;
    std::error_code error;
    for (const std::filesystem::directory_entry &entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.is_regular_file(error))
            held.insert(entry.path().filename().string());
    }
    for (const std::string &name : named)
        (held.count(name) != 0 ? pinned.present : pinned.missing).push_back(name);
    // set_difference needs both ranges sorted, which std::set gives: held {a, b} less named {b}
    // leaves {a}.
    std::set_difference(held.begin(), held.end(), named.begin(), named.end(),
                        std::back_inserter(pinned.others));
    return pinned;
}

std::vector<std::string> pinnedPaths(const PinnedFiles &pinned, const std::string &folder)
{
    std::vector<std::string> paths;
    for (const std::string &name : pinned.present)
        paths.push_back((std::filesystem::path(folder) / name).string());
    return paths;
}

std::string othersNote(const PinnedFiles &pinned, const std::string &folder)
{
    if (pinned.others.empty())
        return "";
    std::string note = std::to_string(pinned.others.size()) + " other files in " + folder +
                       ", which the manifest does not name, were left out:";
    for (const std::string &name : pinned.others)
        note += " " + name;
    return note + "\n";
}
