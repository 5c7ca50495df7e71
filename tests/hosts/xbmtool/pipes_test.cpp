// SPDX-License-Identifier: MIT
// Standard streams and pipes: IN from a pipe, a FIFO, a process
// substitution and "-"; OUT "-" for both commands; --to, --name, and
// encode's refusal of an image format's extension.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

#include "conversions.h"
#include "png_files.h"
#include "tool_runner.h"

namespace {

using Names = std::vector<std::string>;

// How IN reaches the tool.
enum class Feed { StandardInputPipe, DevStdinPipe, Fifo, ProcessSubstitution, StandardInputFile };

struct FeedCase {
    const char *label;
    Feed feed;
};

void PrintTo(const FeedCase &c, std::ostream *os)
{
    *os << c.label;
}

// Writes bytes into the FIFO at path once a reader opens it.
std::thread feedFifo(const std::string &path, const std::string &bytes)
{
    return std::thread([path, bytes] {
        const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
            if (put <= 0)
                break;
            done += static_cast<size_t>(put);
        }
        close(fd);
    });
}

// A PBM of 400 x 400 pixels in plain text, over 160 KiB: more than a pipe
// holds at once. Pixel (x, y) is black when (x * y) % 7 == 0.
std::string largePlainPbm()
{
    std::string text = "P1\n400 400\n";
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 400; ++x)
            text += (x * y) % 7 == 0 ? "1 " : "0 ";
        text += '\n';
    }
    return text;
}

std::string largeP4()
{
    std::string rows = "P4\n400 400\n";
    for (int y = 0; y < 400; ++y) {
        for (int byte = 0; byte < 50; ++byte) {
            unsigned char value = 0;
            for (int bit = 0; bit < 8; ++bit)
                value = static_cast<unsigned char>(value << 1 | ((byte * 8 + bit) * y % 7 == 0 ? 1 : 0));
            rows += static_cast<char>(value);
        }
    }
    return rows;
}

// The same pixels as XBM text: each byte's bits reversed, first pixel in
// the lowest bit.
std::string largeXbm()
{
    const std::string p4 = largeP4();
    const size_t header = std::string("P4\n400 400\n").size();
    std::string text = "#define l_width 400\n#define l_height 400\nstatic unsigned char l_bits[] = {\n";
    char value[8];
    for (size_t i = header; i < p4.size(); ++i) {
        unsigned char byte = static_cast<unsigned char>(p4[i]);
        unsigned char reversed = 0;
        for (int bit = 0; bit < 8; ++bit)
            reversed = static_cast<unsigned char>(reversed | ((byte >> bit) & 1) << (7 - bit));
        std::snprintf(value, sizeof value, "0x%02x,", reversed);
        text += value;
        if ((i - header) % 12 == 11)
            text += '\n';
    }
    return text + "};\n";
}

struct Piped {
    const char *label;
    Conversion conversion;
    std::string inBytes;
    std::string decoded; // the P4 that OUT holds, or decodes to
};

void PrintTo(const Piped &c, std::ostream *os)
{
    *os << c.label;
}

std::string pngOfTenByThree()
{
    PngPicture picture;
    picture.width = 10;
    picture.height = 3;
    picture.colourType = 0; // grey
    picture.bitDepth = 8;
    for (int y = 0; y < 3; ++y) {
        std::vector<uint32_t> row;
        for (int x = 0; x < 10; ++x)
            row.push_back(tenByThreeBlack(x, y) ? 0 : 255);
        picture.samples.push_back(row);
    }
    ScratchFolder dir;
    writePng(dir.file("p.png"), picture);
    return readFile(dir.file("p.png"));
}

class StreamedInput : public ::testing::TestWithParam<std::tuple<Piped, FeedCase>> {};

TEST_P(StreamedInput, IsReadWholeAndLeavesNoTemporary)
{
    const Piped &c = std::get<0>(GetParam());
    const Feed feed = std::get<1>(GetParam()).feed;
    ScratchFolder dir;
    const std::string tmp = dir.file("tmp");
    ASSERT_EQ(mkdir(tmp.c_str(), 0700), 0);
    const std::string out = dir.file(c.conversion.out);
    const std::string file = dir.file("in.file");
    writeFile(file, c.inBytes);
    RunOptions options;
    options.environment = {{"TMPDIR", tmp}};
    std::thread feeder;
    Names entries = {"in.file", c.conversion.out, "tmp"};
    RunResult r;
    if (feed == Feed::ProcessSubstitution) {
        // The substitution's cat is the shell's child, and the shell waits
        // for it ($! names it) before it ends with the tool's status: with
        // the shell replaced by the tool, which waits for no child of its
        // own, the cat would be left to whatever reaps orphans.
        r = runProgram({"bash", "-c", "\"$0\" \"$1\" <(cat \"$2\") \"$3\"; status=$?; wait $!; exit $status",
                        toolUnderTest().tool, c.conversion.command, file, out},
                       options);
    } else {
        std::string in = "-";
        if (feed == Feed::DevStdinPipe)
            in = "/dev/stdin";
        if (feed == Feed::StandardInputFile)
            options.inputFile = file;
        if (feed == Feed::StandardInputPipe || feed == Feed::DevStdinPipe) {
            options.inputThroughPipe = true;
            options.standardInput = c.inBytes;
        }
        if (feed == Feed::Fifo) {
            in = dir.file("in.fifo");
            ASSERT_EQ(mkfifo(in.c_str(), 0600), 0);
            feeder = feedFifo(in, c.inBytes);
            entries.push_back("in.fifo");
        }
        r = runTool({c.conversion.command, in, out}, options);
        if (feeder.joinable()) {
            // A tool that never opened the FIFO would leave the feeder
            // waiting for a reader.
            const int release = open(in.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            feeder.join();
            if (release >= 0)
                close(release);
        }
    }
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.err, "");
    if (c.conversion.encodes) {
        const RunResult back = runTool({"decode", out, "-"});
        EXPECT_EQ(back.exitStatus, 0) << back.err;
        EXPECT_TRUE(back.out == c.decoded) << "the XBM written decodes to other pixels";
        EXPECT_EQ(readFile(out).rfind("#define out_xbm_width ", 0), 0u);
    } else {
        EXPECT_TRUE(readFile(out) == c.decoded) << "other pixels written";
    }
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(dir.entries(), entries);
    EXPECT_EQ(folderEntries(tmp), Names{});
}

INSTANTIATE_TEST_SUITE_P(
    Feeds, StreamedInput,
    ::testing::Combine(::testing::Values(Piped{"DecodeXbm", kDecode, kTenByThree, kTenByThreeP4},
                                         Piped{"DecodeLargeXbm", kDecode, largeXbm(), largeP4()},
                                         Piped{"EncodeRawPbm", kEncode, kTenByThreeP4, kTenByThreeP4},
                                         Piped{"EncodePng", kEncode, pngOfTenByThree(), kTenByThreeP4},
                                         Piped{"EncodeLargePlainPbm", kEncode, largePlainPbm(), largeP4()}),
                       ::testing::Values(FeedCase{"StandardInputPipe", Feed::StandardInputPipe},
                                         FeedCase{"DevStdinPipe", Feed::DevStdinPipe},
                                         FeedCase{"Fifo", Feed::Fifo},
                                         FeedCase{"ProcessSubstitution", Feed::ProcessSubstitution},
                                         FeedCase{"StandardInputFile", Feed::StandardInputFile})),
    [](const auto &info) {
        return std::string(std::get<0>(info.param).label) + std::get<1>(info.param).label;
    });

// OUT "-": the output goes to standard output, here a pipe.
struct ToStandardOutput {
    const char *label;
    std::vector<std::string> args; // IN stands for the input file
    std::string input;
    std::string expected;
};

void PrintTo(const ToStandardOutput &c, std::ostream *os)
{
    *os << c.label;
}

// A name for standard output as /dev/stdout is one, but in a folder of the
// test's own: a link named "stdout" to /proc/self/fd/1. The tool tells such
// an OUT by the file it opens, not by its name, and a run that wrongly
// replaced the name would replace only the test's link. A run given it as
// OUT must leave the link itself as it was.
struct StandardOutputLink {
    explicit StandardOutputLink(const ScratchFolder &folder) : path(folder.file("stdout"))
    {
        made = symlink("/proc/self/fd/1", path.c_str()) == 0 && lstat(path.c_str(), &before) == 0;
    }
    bool unchanged() const
    {
        struct stat after {};
        return made && lstat(path.c_str(), &after) == 0 && S_ISLNK(after.st_mode) &&
               after.st_ino == before.st_ino && after.st_dev == before.st_dev;
    }
    std::string path;
    struct stat before {};
    bool made = false;
};

class StandardOutput : public ::testing::TestWithParam<ToStandardOutput> {};

TEST_P(StandardOutput, GetsTheOutputAndNothingIsLeft)
{
    const ToStandardOutput &c = GetParam();
    ScratchFolder dir;
    const std::string tmp = dir.file("tmp");
    ASSERT_EQ(mkdir(tmp.c_str(), 0700), 0);
    writeFile(dir.file("in.pbm"), c.input);
    // Outside dir, whose entries are checked.
    ScratchFolder links;
    const StandardOutputLink stdoutLink(links);
    ASSERT_TRUE(stdoutLink.made);
    std::vector<std::string> args = c.args;
    for (std::string &arg : args) {
        if (arg == "IN")
            arg = dir.file("in.pbm");
        else if (arg == "STDOUT")
            arg = stdoutLink.path;
    }
    RunOptions options;
    options.environment = {{"TMPDIR", tmp}};
    options.outputThroughPipe = true;
    options.inputThroughPipe = true;
    options.standardInput = c.input;
    const RunResult r = runTool(args, options);
    EXPECT_TRUE(stdoutLink.unchanged());
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, c.expected);
    EXPECT_EQ(dir.entries(), (Names{"in.pbm", "tmp"}));
    EXPECT_EQ(folderEntries(tmp), Names{});
}

INSTANTIATE_TEST_SUITE_P(
    Commands, StandardOutput,
    ::testing::Values(
        ToStandardOutput{"DecodeFromStandardInput", {"decode", "-", "-"}, kTenByThree, kTenByThreeP4},
        ToStandardOutput{
            "DecodeToPbmExplicitly", {"decode", "--to", "pbm", "-", "-"}, kTenByThree, kTenByThreeP4},
        // Named after IN without its extension.
        ToStandardOutput{"EncodeFile", {"encode", "IN", "-"}, kTenByThreeP4, savedTenByThree("in")},
        ToStandardOutput{
            "EncodeFromStandardInput", {"encode", "-", "-"}, kTenByThreeP4, savedTenByThree("noname")},
        ToStandardOutput{
            "EncodeWithName", {"encode", "--name", "icon", "-", "-"}, kTenByThreeP4, savedTenByThree("icon")},
        // A name for standard output that is a pipe here.
        ToStandardOutput{
            "EncodeToDevStdout", {"encode", "IN", "STDOUT"}, kTenByThreeP4, savedTenByThree("stdout")},
        ToStandardOutput{"EncodeWithNameNotAnIdentifier",
                         {"encode", "--name=my icon/v2", "IN", "-"},
                         kTenByThreeP4,
                         savedTenByThree("my_icon_v2")}),
    [](const auto &info) { return std::string(info.param.label); });

TEST(DecodeToStandardOutput, AsPngWritesAPng)
{
    ScratchFolder dir;
    writeFile(dir.file("in.xbm"), kTenByThree);
    RunOptions options;
    options.outputThroughPipe = true;
    const RunResult r = runTool({"decode", "--to=png", dir.file("in.xbm"), "-"}, options);
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    writeFile(dir.file("out.png"), r.out);
    EXPECT_TRUE(holdsTenByThree(dir.file("out.png")));
}

// Standard output a regular file, named as /dev/stdout names it: written
// through standard output after what came before, not replaced.
TEST(DevStdout, ThatIsAFileIsWrittenThroughStandardOutput)
{
    ScratchFolder dir;
    writeFile(dir.file("in.pbm"), kTenByThreeP4);
    ScratchFolder links;
    const StandardOutputLink stdoutLink(links);
    ASSERT_TRUE(stdoutLink.made);
    const RunResult r = runProgram({"bash", "-c", "echo first; exec \"$0\" encode \"$1\" \"$2\"",
                                    toolUnderTest().tool, dir.file("in.pbm"), stdoutLink.path},
                                   {});
    EXPECT_TRUE(stdoutLink.unchanged());
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.out, "first\n" + savedTenByThree("stdout"));
    EXPECT_EQ(dir.entries(), Names{"in.pbm"});
}

// --to names the format whatever OUT is called.
TEST(DecodeTo, NamesTheFormatForAnyOut)
{
    ScratchFolder dir;
    writeFile(dir.file("in.xbm"), kTenByThree);
    ASSERT_EQ(runTool({"decode", "--to", "png", dir.file("in.xbm"), dir.file("picture")}).exitStatus, 0);
    EXPECT_EQ(readPngAsGrey(dir.file("picture")).width, 10);
    const RunResult r = runTool({"decode", "--to", "pbm", dir.file("in.xbm"), dir.file("out.png")});
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(readFile(dir.file("out.png")), kTenByThreeP4);
}

TEST(EncodeName, NamesTheImageInAFileToo)
{
    ScratchFolder dir;
    writeFile(dir.file("in.pbm"), kTenByThreeP4);
    const RunResult r = runTool({"encode", "--name", "cursor", dir.file("in.pbm"), dir.file("out.xbm")});
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(readFile(dir.file("out.xbm")), savedTenByThree("cursor"));
    EXPECT_EQ(dir.entries(), (Names{"in.pbm", "out.xbm"}));
}

class EncodeImageExtension : public ::testing::TestWithParam<const char *> {};

TEST_P(EncodeImageExtension, IsRefusedWithAHint)
{
    ScratchFolder dir;
    writeFile(dir.file("in.pbm"), kTenByThreeP4);
    const std::string out = dir.file(std::string("out") + GetParam());
    const RunResult r = runTool({"encode", dir.file("in.pbm"), out});
    EXPECT_EQ(r.exitStatus, 2);
    std::string lower = GetParam();
    for (char &ch : lower)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_EQ(r.err,
              "xbmtool: encode writes XBM text, which an OUT ending in " + lower +
                  " would misname: end it in .xbm (decode writes PBM and PNG) (try 'xbmtool --help')\n");
    EXPECT_EQ(dir.entries(), Names{"in.pbm"});
}

INSTANTIATE_TEST_SUITE_P(Extensions, EncodeImageExtension, ::testing::Values(".png", ".PBM", ".pgm", ".Ppm"));

} // namespace
