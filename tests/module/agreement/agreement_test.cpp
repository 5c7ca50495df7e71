// SPDX-License-Identifier: MIT
// The module gives the same results on every platform it is built for: for
// each file of the X11 bitmap collection (Debian package xbitmaps) and of the
// project's corpus (tests/data/good, tests/data/bad, fuzz/corpus/read), the
// statuses of fltInfo, fltLoad and fltSave, the rows fltLoad delivers and
// the bytes fltSave writes, all through the real host kernel, must match
// manifest.txt beside this file, line for line (outcome_line.h says what a
// line holds). The manifest is made on x86-64; the cross builds run this
// program under their emulators, and on a big-endian machine any byte-order
// slip in the rows or the text shows here.
//
// The X11 collection's folder is the system's: it may hold more than
// xbitmaps (Debian's x11-apps adds bitmaps of its own), so the test reads
// the files the manifest names there and only prints the others. In the
// project's folders every file must be in the manifest.
//
// When a result changes on purpose, a corpus file is added or changed, or
// the machine has another xbitmaps version, remake the manifest on x86-64
// and review its diff before committing it:
//
//   cmake --build build --target agreement_manifest
//
// which runs  xbm_agreement_tests --write-manifest [PATH]  (PATH defaults to
// tests/module/agreement/manifest.txt in the source tree). For the X11 collection
// it keeps to the files the manifest already names; to take in others,
// delete the manifest's x11/ lines first, on a machine without x11-apps.
//
// Only the C++ library and the C library here, no system headers: the same
// program runs on Windows.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "outcome_line.h"
#include "pinned_files.h"
#include "scratch_folder.h"

namespace {

namespace fs = std::filesystem;

const char *const kRemake = "cmake --build <native x86-64 build> --target agreement_manifest";

struct InputSet {
    const char *name; // the prefix of its files' names in the manifest
    const char *folder;
    const char *package; // the Debian package that provides it; null: this repository, every file pinned
};

// Test names show the set, not its bytes.
void PrintTo(const InputSet &set, std::ostream *out)
{
    *out << set.name;
}

const InputSet kSets[] = {
    {"x11", XBM_X11_BITMAP_DIR, "xbitmaps"},
    {"good", XBM_TEST_DATA_DIR "/good", nullptr},
    {"bad", XBM_TEST_DATA_DIR "/bad", nullptr},
    {"fuzz-read", XBM_FUZZ_READ_CORPUS, nullptr},
};

bool peersRequired()
{
    const char *value = getenv("XBM_REQUIRE_PEERS");
    return value != nullptr && strcmp(value, "1") == 0;
}

// The files of one of the project's folders, by name in byte order. The
// folders' notes (README, MANIFEST) describe the files and are none of them.
std::vector<std::string> everyFileOf(const InputSet &set)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const fs::directory_entry &entry : fs::directory_iterator(set.folder, error)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file(error) && name != "README" && name != "MANIFEST" && name[0] != '.')
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

struct SetFiles {
    std::vector<std::string> names; // the files read, by name in byte order
    std::string others;             // a system folder's files left out, or ""
};

// Every file of a project folder; of a system folder, those the manifest
// names, or every file while it names none (a manifest yet to be made).
SetFiles filesOf(const InputSet &set, const fs::path &manifest)
{
    if (set.package == nullptr)
        return {everyFileOf(set), ""};
    const PinnedFiles pinned = pinnedFilesIn(set.folder, manifest.string(), set.name);
    if (pinned.present.empty() && pinned.missing.empty())
        return {everyFileOf(set), ""};
    return {pinned.present, othersNote(pinned, set.folder)};
}

struct Computed {
    std::vector<std::pair<std::string, agreement::Outcome>> outcomes; // by manifest name, in order
};

Computed computeSet(const InputSet &set, const std::vector<std::string> &files, const fs::path &saveFolder)
{
    Computed computed;
    for (const std::string &file : files) {
        const std::string name = std::string(set.name) + "/" + file;
        computed.outcomes.emplace_back(name,
                                       agreement::outcomeOf(name, fs::path(set.folder) / file, saveFolder));
    }
    return computed;
}

// The manifest's lines by name; blank lines and '#' comments are skipped.
std::map<std::string, std::string> readManifest(const fs::path &path, bool &found)
{
    std::map<std::string, std::string> lines;
    std::ifstream in(path, std::ios::binary);
    found = static_cast<bool>(in);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        lines.emplace(line.substr(0, line.find(' ')), line);
    }
    return lines;
}

std::string setName(const ::testing::TestParamInfo<InputSet> &info)
{
    std::string name = info.param.name;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

class Agreement : public ::testing::TestWithParam<InputSet> {};

TEST_P(Agreement, EveryFileAsTheManifestHasIt)
{
    const InputSet &set = GetParam();
    const std::string prefix = std::string(set.name) + "/";
    const SetFiles files = filesOf(set, XBM_AGREEMENT_MANIFEST);
    if (files.names.empty()) {
        const std::string why =
            std::string(set.package != nullptr ? "none of the manifest's files in " : "no files in ") +
            set.folder + (set.package != nullptr ? std::string(" (Debian package ") + set.package + ")" : "");
        if (set.package != nullptr && !peersRequired())
            GTEST_SKIP() << why;
        FAIL() << why;
    }
    bool found = false;
    const std::map<std::string, std::string> manifest = readManifest(XBM_AGREEMENT_MANIFEST, found);
    ASSERT_TRUE(found) << "cannot read " << XBM_AGREEMENT_MANIFEST;

    ScratchFolder scratch;
    const Computed computed = computeSet(set, files.names, scratch.path());
    size_t compared = 0;
    for (const auto &[name, outcome] : computed.outcomes) {
        EXPECT_EQ(outcome.trouble, "") << name;
        const auto listed = manifest.find(name);
        if (listed == manifest.end()) {
            ADD_FAILURE() << name << " is not in the manifest: a new input; remake it with " << kRemake;
            continue;
        }
        const std::string &expected = listed->second;
        if (agreement::fieldOf(expected, "input") != agreement::fieldOf(outcome.line, "input")) {
            ADD_FAILURE() << name << ": the input changed since the manifest was made"
                          << (set.package != nullptr ? std::string(" (another ") + set.package + " version?)"
                                                     : "")
                          << "; remake it with " << kRemake;
            continue;
        }
        EXPECT_EQ(outcome.line, expected)
            << name << ": the module's results differ from those made on x86-64";
        ++compared;
    }
    for (const auto &[name, line] : manifest) {
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const bool present =
            std::any_of(computed.outcomes.begin(), computed.outcomes.end(),
                        [&name = name](const auto &outcome) { return outcome.first == name; });
        EXPECT_TRUE(present) << name << " is in the manifest but not in " << set.folder << "; remake it with "
                             << kRemake;
    }
    std::cout << compared << " files of " << set.folder << " agree with the manifest\n";
    std::cout << files.others;
}

INSTANTIATE_TEST_SUITE_P(Inputs, Agreement, ::testing::ValuesIn(kSets), setName);

int writeManifest(const fs::path &path)
{
    std::string text = "# What the module makes of each input, made on x86-64 by tests/module/agreement\n"
                       "# (xbm_agreement_tests --write-manifest); outcome_line.h describes a line.\n";
    size_t lines = 0;
    ScratchFolder scratch;
    for (const InputSet &set : kSets) {
        // A system folder's files stay those the manifest names: what else
        // the machine put there is not the collection.
        const SetFiles files = filesOf(set, path);
        std::cout << files.others;
        if (files.names.empty()) {
            std::cerr << "no files in " << set.folder << ": the manifest would leave them out\n";
            return 1;
        }
        for (const auto &[name, outcome] : computeSet(set, files.names, scratch.path()).outcomes) {
            if (!outcome.trouble.empty()) {
                std::cerr << name << ": " << outcome.trouble << "\n";
                return 1;
            }
            text += outcome.line + "\n";
            ++lines;
        }
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        std::cerr << "cannot write " << path.string() << "\n";
        return 1;
    }
    std::cout << lines << " lines written to " << path.string() << "\n";
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 2 && strcmp(argv[1], "--write-manifest") == 0)
        return writeManifest(argc >= 3 ? fs::path(argv[2]) : fs::path(XBM_AGREEMENT_MANIFEST));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
