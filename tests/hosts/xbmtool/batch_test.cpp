// SPDX-License-Identifier: MIT
// decode and encode with -o DIR: each IN into DIR/STEM.EXT, a file that
// fails reported while the others go on, two INs of one STEM, and a DIR
// that is no folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "fixtures.h"
#include "png_files.h"
#include "tool_runner.h"

namespace {

using Names = std::vector<std::string>;

// Selects both the check in expectTenByThree and the extension of the file that waits in place of
// the failing output.
enum class Written { Pbm, Png, Xbm };

// An IN of the run, by its path under the test's folder.
struct BatchInput {
    // May lie in "sub/", the one subfolder the test makes.
    const char *path;
    std::string bytes;
    // Its output's file name under DIR, or null when it fails.
    const char *output;
};

// Holds at most one failing input, since the test keeps a single failingPath and expects a single
// line on stderr. With none, failure is empty and unused.
struct BatchCase {
    const char *label;
    std::vector<std::string> command; // the command and its options, before -o
    Written written;
    std::vector<BatchInput> inputs;
    // The failing input's line, after "xbmtool: PATH: ".
    std::string failure;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BatchCase; without it a failing case is printed as raw bytes.
void PrintTo(const BatchCase &c, std::ostream *os)
{
    *os << c.label;
}

// Plain PBM lets the digits stand apart or run together, and the rows here do both. The encoded
// result is held to the same 10 x 3 image as that of the raw P4 input.
const std::string kTenByThreeP1 = "P1\n10 3\n1 0 0 0 0 0 0 0 0 1\n1111111111\n0000000000\n";

// Holds the output against the 10 x 3 image, named after its file.
void expectTenByThree(Written written, const std::string &path, const std::string &fileName)
{
    switch (written) {
    case Written::Pbm:
        EXPECT_EQ(readFile(path), kTenByThreeP4) << path;
        return;
    case Written::Xbm: {
        // The image name inside an XBM comes from the whole output name, extension included, with
        // each dot made an underscore: ".face.xbm" gives "_face_xbm".
        std::string image = fileName;
        std::replace(image.begin(), image.end(), '.', '_');
        EXPECT_EQ(readFile(path), savedTenByThree(image)) << path;
        return;
    }
    case Written::Png:
        EXPECT_TRUE(holdsTenByThree(path));
        return;
    }
}

class Batch : public ::testing::TestWithParam<BatchCase> {};

// Builds the inputs and the expected folder listing in one pass, runs the tool once over all of
// them, then checks status, messages, listing and contents. A failing input stands before a good
// one in the cases that have one, so the good output after it shows that the run went on.
TEST_P(Batch, WritesEachGoodInAndReportsTheFailingOne)
{
    const BatchCase &c = GetParam();
    ScratchFolder dir;
    ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0700), 0);
    const std::string out = dir.file("out");
    ASSERT_EQ(mkdir(out.c_str(), 0700), 0);
    std::vector<std::string> args = c.command;
    args.insert(args.end(), {"-o", out});
    Names outputs;
    std::string failingPath;
    // The order of c.inputs is the order of the INs on the command line.
    for (const BatchInput &input : c.inputs) {
        writeFile(dir.file(input.path), input.bytes);
        args.push_back(dir.file(input.path));
        if (input.output != nullptr)
            outputs.push_back(input.output);
        else
            failingPath = dir.file(input.path);
    }
    // What the failing input's output would be is already there, and stays.
    const std::string kept = std::string("bad.") + (c.written == Written::Xbm   ? "xbm"
                                                    : c.written == Written::Png ? "png"
                                                                                : "pbm");
    // The failing inputs are all called "bad", so this name is the one their output would take.
    // Finding "precious" there afterwards shows that a failed conversion neither truncates nor
    // removes an older file.
    if (!failingPath.empty()) {
        writeFile(out + "/" + kept, "precious");
        outputs.push_back(kept);
    }
    // The names were gathered in command order with the kept file last, as in a.pbm, c.d.pbm,
    // bad.pbm; sorted, they are a.pbm, bad.pbm, c.d.pbm, the order the listing is compared in.
    std::sort(outputs.begin(), outputs.end());

    const RunResult r = runTool(args);
    // One failure makes the status of the whole run 1, even when the other inputs were converted.
    EXPECT_EQ(r.exitStatus, failingPath.empty() ? 0 : 1) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, failingPath.empty() ? "" : "xbmtool: " + failingPath + ": " + c.failure + "\n");
    // Compares the full listing, so a leftover partial or temporary file in DIR fails the test as
    // much as a missing output does.
    EXPECT_EQ(folderEntries(out), outputs);
    for (const BatchInput &input : c.inputs) {
        if (input.output != nullptr)
            expectTenByThree(c.written, out + "/" + input.output, input.output);
    }
    if (!failingPath.empty()) {
        EXPECT_EQ(readFile(out + "/" + kept), "precious");
    }
}

// A row of 16 pixels takes 2 byte values, so 4 rows need 8.
const std::string kTruncatedFailure =
    "the file ends at line 4 after 2 of the 8 values for its 16 x 4 pixels (FLT_ERR_BAD_CONTENT, -37)";

// The input names cover how a STEM is cut: only the last extension goes ("c.d.xbm" gives
// "c.d.pbm"), a name without one is kept whole ("sub/c" gives "c.png"), and a leading dot starts
// no extension (".face" gives ".face.xbm"). The label becomes part of the test's name, so it must
// be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Runs, Batch,
    ::testing::Values(
        BatchCase{"DecodeToPbm",
                  {"decode"},
                  Written::Pbm,
                  {{"a.xbm", kTenByThree, "a.pbm"},
                   {"bad.xbm", kTruncated, nullptr},
                   {"sub/c.d.xbm", kTenByThree, "c.d.pbm"}},
                  kTruncatedFailure},
        BatchCase{"DecodeToPng",
                  {"decode", "--to", "png"},
                  Written::Png,
                  {{"a.xbm", kTenByThree, "a.png"},
                   {"bad.xbm", kTruncated, nullptr},
                   {"sub/c", kTenByThree, "c.png"}},
                  kTruncatedFailure},
        BatchCase{"Encode",
                  {"encode"},
                  Written::Xbm,
                  {{"a.pbm", kTenByThreeP4, "a.xbm"},
                   {"bad.pbm", kDxf, nullptr},
                   {"sub/c.PBM", kTenByThreeP1, "c.xbm"}},
                  "not a PBM, PGM or PPM (P1 to P6) or PNG image (FLT_ERR_NOT_THIS_FORMAT, -9)"},
        BatchCase{"DecodeOneInput", {"decode"}, Written::Pbm, {{"a.xbm", kTenByThree, "a.pbm"}}, ""},
        BatchCase{"EncodeOneInput", {"encode"}, Written::Xbm, {{".face", kTenByThreeP4, ".face.xbm"}}, ""}),
    [](const auto &info) { return std::string(info.param.label); });

// Two INs of one STEM would make one output: the first makes it, the second
// is refused and leaves it alone.
TEST(BatchNames, ASecondInOfTheSameStemFailsAndLeavesTheFirstsOutput)
{
    ScratchFolder dir;
    for (const char *folder : {"a", "b", "out"})
        ASSERT_EQ(mkdir(dir.file(folder).c_str(), 0700), 0);
    writeFile(dir.file("a/x.xbm"), kTenByThree);
    // Another image, whose output would differ.
    writeFile(dir.file("b/x.xbm"),
              "#define x_width 1\n#define x_height 1\nstatic char x_bits[] = { 0x01 };\n");
    // Comes after the refused input on the command line, so that y.pbm proves the run continued
    // past it.
    writeFile(dir.file("y.xbm"), kTenByThree);

    const RunResult r = runTool(
        {"decode", "-o", dir.file("out"), dir.file("a/x.xbm"), dir.file("b/x.xbm"), dir.file("y.xbm")});
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.err, "xbmtool: " + dir.file("b/x.xbm") + ": its output would be " + dir.file("out/x.pbm") +
                         ", as for " + dir.file("a/x.xbm") +
                         " earlier in this run (the same name but for the extension): convert it on its own "
                         "(FLT_ERR_OPEN, -10)\n");
    EXPECT_EQ(folderEntries(dir.file("out")), (Names{"x.pbm", "y.pbm"}));
    // The contents tell which input made x.pbm: b/x.xbm is a 1 x 1 image and would leave other
    // bytes.
    EXPECT_EQ(readFile(dir.file("out/x.pbm")), kTenByThreeP4);
    EXPECT_EQ(readFile(dir.file("out/y.pbm")), kTenByThreeP4);
}

// The reason is the system's own text for the error, ENOENT for a missing path and ENOTDIR for a
// regular file.
struct FolderCase {
    const char *label;
    bool exists; // as a regular file
    const char *reason;
};

void PrintTo(const FolderCase &c, std::ostream *os)
{
    *os << c.label;
}

class BatchFolder : public ::testing::TestWithParam<FolderCase> {};

// The input is a good one, so the single line on stderr can only come from the folder.
TEST_P(BatchFolder, ThatIsNoFolderFailsTheRunBeforeAnyInput)
{
    const FolderCase &c = GetParam();
    ScratchFolder dir;
    writeFile(dir.file("a.xbm"), kTenByThree);
    const std::string out = dir.file("out");
    if (c.exists)
        writeFile(out, "precious");

    const RunResult r = runTool({"decode", "-o", out, dir.file("a.xbm")});
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.err, "xbmtool: " + out + ": cannot be the -o folder: " + c.reason + " (FLT_ERR_OPEN, -10)\n");
    // A missing folder is not created by the run, and no output lands beside the input instead.
    EXPECT_EQ(dir.entries(), c.exists ? (Names{"a.xbm", "out"}) : Names{"a.xbm"});
    if (c.exists) {
        EXPECT_EQ(readFile(out), "precious");
    }
}

INSTANTIATE_TEST_SUITE_P(Folders, BatchFolder,
                         ::testing::Values(FolderCase{"Missing", false, "No such file or directory"},
                                           FolderCase{"RegularFile", true, "Not a directory"}),
                         [](const auto &info) { return std::string(info.param.label); });

// In args, an element that is exactly "DIR" stands for the scratch folder. In words, "DIR" is
// literal text of the message and is not replaced.
struct BatchUsageCase {
    const char *label;
    std::vector<std::string> args;
    const char *words;
};

void PrintTo(const BatchUsageCase &c, std::ostream *os)
{
    *os << c.label;
}

class BatchUsage : public ::testing::TestWithParam<BatchUsageCase> {};

// Usage errors exit with 2, apart from the 1 of a failed conversion. The inputs named in the cases
// are never created here, so a run that got as far as opening them would report something other
// than the expected words.
TEST_P(BatchUsage, IsAUsageErrorAndDoesNothing)
{
    const BatchUsageCase &c = GetParam();
    ScratchFolder dir;
    std::vector<std::string> args;
    for (const std::string &arg : c.args)
        args.push_back(arg == "DIR" ? dir.path() : arg);
    const RunResult r = runTool(args);
    EXPECT_EQ(r.exitStatus, 2);
    EXPECT_EQ(r.err, std::string("xbmtool: ") + c.words + " (try 'xbmtool --help')\n");
    // The scratch folder is the -o folder in the cases that pass "DIR", and it must still be
    // empty.
    EXPECT_EQ(dir.entries(), Names{});
}

// An empty folder argument is held to the same message as a missing one, and "NoFolder" puts -o
// last so that nothing is left to be its value.
INSTANTIATE_TEST_SUITE_P(
    Arguments, BatchUsage,
    ::testing::Values(
        BatchUsageCase{"StandardInput",
                       {"decode", "-o", "DIR", "a.xbm", "-"},
                       "-o names each output after its IN, and '-' (standard input) has no name: convert it "
                       "on its own, as 'xbmtool decode - OUT'"},
        BatchUsageCase{"NoInput", {"encode", "-o", "DIR"}, "encode -o DIR needs at least one IN"},
        BatchUsageCase{"NoFolder", {"decode", "a.xbm", "-o"}, "-o needs a folder"},
        BatchUsageCase{"EmptyFolder", {"decode", "-o", "", "a.xbm"}, "-o needs a folder"},
        BatchUsageCase{"Name",
                       {"encode", "--name", "n", "-o", "DIR", "a.pbm"},
                       "--name names one image, and with -o each image is named after its own output "
                       "(DIR/STEM.xbm gives STEM_xbm)"},
        BatchUsageCase{
            "OutsideDecodeAndEncode", {"info", "-o", "DIR", "a.xbm"}, "-o applies to decode and encode only"},
        BatchUsageCase{"SeveralInputsWithoutFolder",
                       {"decode", "a.xbm", "b.xbm", "c.pbm"},
                       "decode needs IN and OUT; several INs need -o DIR"}),
    [](const auto &info) { return std::string(info.param.label); });

} // namespace
