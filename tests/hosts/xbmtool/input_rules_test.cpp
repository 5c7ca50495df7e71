// SPDX-License-Identifier: MIT
// What IN may not be: a folder, and an XBM file longer than the module's
// 32-bit file positions reach, both refused at once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "conversions.h"
#include "tool_runner.h"

namespace {

using Names = std::vector<std::string>;

// A command line with placeholders, filled in by withFiles once the scratch folder exists. The
// parameters are built before a test has a folder, so real paths can't be in them.
struct Command {
    const char *label;
    std::vector<std::string> args; // IN and OUT stand for the files
};

void PrintTo(const Command &c, std::ostream *os)
{
    *os << c.label;
}

// Takes args by value, so the test's parameter stays as it was. Only a whole argument that equals
// a placeholder is replaced; words such as "-" or "--to" pass through.
std::vector<std::string> withFiles(std::vector<std::string> args, const std::string &in,
                                   const std::string &out)
{
    for (std::string &arg : args) {
        if (arg == "IN")
            arg = in;
        else if (arg == "OUT")
            arg = out;
    }
    return args;
}

class FolderAsIn : public ::testing::TestWithParam<Command> {};

// The folder bears the name of an XBM file, so the name gives no hint of the problem. The last
// check shows that no output was created before the refusal.
TEST_P(FolderAsIn, IsADirectoryError)
{
    ScratchFolder dir;
    const std::string in = dir.file("in.xbm");
    ASSERT_EQ(mkdir(in.c_str(), 0700), 0);
    const RunResult r = runTool(withFiles(GetParam().args, in, dir.file("out.xbm")));
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.err, "xbmtool: " + in + ": cannot open: Is a directory (FLT_ERR_OPEN, -10)\n");
    EXPECT_EQ(dir.entries(), Names{"in.xbm"});
}

// OUT is out.xbm for each command here, so decode states its format with --to and doesn't depend
// on that name.
INSTANTIATE_TEST_SUITE_P(Commands, FolderAsIn,
                         ::testing::Values(Command{"Info", {"info", "IN"}},
                                           Command{"Decode", {"decode", "--to", "pbm", "IN", "OUT"}},
                                           Command{"Encode", {"encode", "IN", "OUT"}}),
                         [](const auto &info) { return std::string(info.param.label); });

// A folder as OUT is refused as one, whatever its name says of a format.
struct FolderOut {
    const char *label;
    const char *command;
    const char *in;
    const char *folder; // OUT, made as a folder
    const char *suffix; // added to OUT on the command line
};

class FolderAsOut : public ::testing::TestWithParam<FolderOut> {};

// Both inputs are written for each case and are valid, which leaves OUT as the one thing to
// refuse. Status 1 shows the order of the checks: encoding to a file named .png is a usage error
// with status 2, but a folder of that name must be reported as a folder.
TEST_P(FolderAsOut, IsADirectoryErrorBeforeItsExtension)
{
    const FolderOut &c = GetParam();
    ScratchFolder dir;
    writeFile(dir.file("in.xbm"), readFile(toolUnderTest().sourceDir + "/examples/house.xbm"));
    writeFile(dir.file("in.pbm"), "P1\n2 1\n1 0\n");
    const std::string folder = dir.file(c.folder);
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const std::string out = folder + c.suffix;
    const RunResult r = runTool({c.command, dir.file(c.in), out});
    EXPECT_EQ(r.exitStatus, 1);
    // The report repeats OUT as it was typed, with the trailing slash if there was one.
    EXPECT_EQ(r.err, "xbmtool: " + out + ": cannot open for writing: Is a directory (FLT_ERR_OPEN, -10)\n");
    EXPECT_EQ(folderEntries(folder), Names{});
}

INSTANTIATE_TEST_SUITE_P(
    Commands, FolderAsOut,
    ::testing::Values(FolderOut{"DecodeNoExtension", "decode", "in.xbm", "images", ""},
                      FolderOut{"DecodeTrailingSlash", "decode", "in.xbm", "images", "/"},
                      FolderOut{"EncodeImageName", "encode", "in.pbm", "images.png", ""}),
    [](const auto &info) { return std::string(info.param.label); });

// A complete XBM image, then NULs up to length bytes, taking no disk.
void writeSparseXbm(const std::string &path, off_t length)
{
    writeFile(path, kTenByThree);
    // Growing a file with truncate leaves a hole that reads as zeros. A failed ASSERT returns from
    // this helper alone: the calling test is marked as failed but goes on with the short file.
    ASSERT_EQ(truncate(path.c_str(), length), 0) << std::strerror(errno);
}

// The shift binds tighter than the |, so this is 2^31 + 1 = 2147483649, two more than INT32_MAX.
// Shifting an off_t keeps the sum out of int, and off_t must be 64 bits wide to hold it.
constexpr off_t kJustOver2GiB = off_t{1} << 31 | 1;

class LongerThan2GiB : public ::testing::TestWithParam<Command> {};

// The file starts with a complete small image, so nothing but its length can be the reason for the
// refusal.
TEST_P(LongerThan2GiB, IsRefusedAtOnce)
{
    ScratchFolder dir;
    const std::string in = dir.file("in.xbm");
    writeSparseXbm(in, kJustOver2GiB);
    // The standard input case has no IN to replace, so its "-" is still there for the search
    // below.
    std::vector<std::string> args = withFiles(GetParam().args, in, dir.file("out.pbm"));
    RunOptions options;
    std::string name = in;
    if (std::find(args.begin(), args.end(), "-") != args.end()) {
        // "-" with the file as standard input: refused from its length,
        // without 2 GiB copied first.
        options.inputFile = in;
        name = "standard input";
    }
    const RunResult r = runTool(args, options);
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.err,
              "xbmtool: " + name +
                  ": the file has 2147483649 bytes, more than the 2147483647 that XBM reading can reach "
                  "with its 32-bit file positions (FLT_ERR_SEEK, -4)\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(dir.entries(), Names{"in.xbm"});
}

INSTANTIATE_TEST_SUITE_P(Commands, LongerThan2GiB,
                         ::testing::Values(Command{"Info", {"info", "IN"}},
                                           Command{"Decode", {"decode", "IN", "OUT"}},
                                           Command{"DecodeStandardInput", {"decode", "-", "OUT"}}),
                         [](const auto &info) { return std::string(info.param.label); });

// The other side of the limit: 2147483647 bytes are accepted, and the NULs after the image don't
// disturb its description. Together with the refused length, this pins the limit to within two
// bytes.
TEST(LongerThan2GiB, ExactlyTheLimitIsStillRead)
{
    ScratchFolder dir;
    const std::string in = dir.file("in.xbm");
    writeSparseXbm(in, INT32_MAX);
    const RunResult r = runTool({"info", in});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.out, in + ": XBM image, 10 x 3 pixels, 1 bit per pixel, 12 bytes uncompressed\n");
}

} // namespace
