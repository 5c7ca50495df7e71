// SPDX-License-Identifier: MIT
// What differs on Windows: standard streams in binary, names in UTF-8 as
// the console's code page may not hold them, and OUT as copy, move and
// cmd's redirection treat it.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "fixtures.h"
#include "tool_runner.h"

namespace {

// The tests call the W functions of the system themselves, so their UTF-8 paths have to become
// UTF-16 first.
std::wstring wide(const std::string &text)
{
    const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring result(static_cast<size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), units);
    return result;
}

// FormatMessageW's words, as the tool gives them: UTF-8, without the final
// full stop.
std::string systemWords(DWORD error)
{
    wchar_t *words = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system stores the address of its own buffer in
    // words, hence the cast, and LocalFree below gives that buffer back.
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK,
                                        nullptr, error, 0, reinterpret_cast<wchar_t *>(&words), 0, nullptr);
    std::string text(static_cast<size_t>(WideCharToMultiByte(CP_UTF8, 0, words, static_cast<int>(length),
                                                             nullptr, 0, nullptr, nullptr)),
                     '\0');
    WideCharToMultiByte(CP_UTF8, 0, words, static_cast<int>(length), text.data(),
                        static_cast<int>(text.size()), nullptr, nullptr);
    LocalFree(words);
    // Cuts from the end until another character stands there, so "Access is denied. " becomes
    // "Access is denied".
    while (!text.empty() &&
           (text.back() == ' ' || text.back() == '\r' || text.back() == '\n' || text.back() == '.'))
        text.pop_back();
    return text;
}

// For a missing path this is INVALID_FILE_ATTRIBUTES, which has every bit set, so a test of one
// bit means something just when the file is known to be there.
DWORD attributesOf(const std::string &path)
{
    return GetFileAttributesW(wide(path).c_str());
}

// Put into OUT beforehand, so that a test can tell a replaced file from one left alone.
const std::string kOld = "old bytes";

// Checks a pipe and a file, as a stream in text mode would turn "\n" into "\r\n" on either.
TEST(WindowsStreams, StandardOutputGetsThePbmBytesAsTheyAre)
{
    ScratchFolder dir;
    writeFile(dir.file("in.xbm"), kTenByThree);
    RunOptions piped;
    piped.outputThroughPipe = true;
    const RunResult toPipe = runTool({"decode", dir.file("in.xbm"), "-"}, piped);
    EXPECT_EQ(toPipe.exitStatus, 0) << toPipe.err;
    EXPECT_EQ(toPipe.out, kTenByThreeP4);
    const RunResult toFile = runTool({"decode", dir.file("in.xbm"), "-"});
    EXPECT_EQ(toFile.out, kTenByThreeP4);
}

// Goes the whole way round: the picture enters through standard input, comes out as XBM text and
// is decoded again. At 16 x 2 pixels the raster has two bytes a row, four in all, so a byte lost,
// added or changed on the way shows in the last comparison.
TEST(WindowsStreams, StandardInputIsReadAsItIs)
{
    ScratchFolder dir;
    // A P4 raster holding CR LF and Ctrl-Z, which text mode would change.
    const std::string pbm = bytes("P4\n16 2\n\x0d\x0a\x1a\x0d");
    RunOptions options;
    options.inputThroughPipe = true;
    options.standardInput = pbm;
    options.outputThroughPipe = true;
    const RunResult encoded = runTool({"encode", "--name", "t", "-", "-"}, options);
    EXPECT_EQ(encoded.exitStatus, 0) << encoded.err;
    EXPECT_EQ(encoded.out.find('\r'), std::string::npos);
    writeFile(dir.file("t.xbm"), encoded.out);
    const RunResult decoded = runTool({"decode", dir.file("t.xbm"), "-"}, options);
    EXPECT_EQ(decoded.out, pbm);
}

// Half blocks in UTF-8 whatever the console's code page, and lines ended
// by LF alone.
TEST(WindowsStreams, ShowWritesUtf8HalfBlocksOrAscii)
{
    ScratchFolder dir;
    writeFile(dir.file("a.xbm"), kTenByThree);
    const std::string upperAndLower = "\xe2\x96\x88";
    const std::string lower = "\xe2\x96\x84";
    // One text line shows two pixel rows. The first row has its two outer pixels set and the
    // second has all ten, so the ends are set in both rows and the eight between in the lower one
    // alone. The third row has no partner and is blank, which gives the ten spaces expected below.
    std::string blocks = upperAndLower;
    for (int i = 0; i < 8; ++i)
        blocks += lower;
    blocks += upperAndLower;
    const RunResult shown = runTool({"show", dir.file("a.xbm")});
    EXPECT_EQ(shown.exitStatus, 0) << shown.err;
    EXPECT_EQ(shown.out,
              dir.file("a.xbm") + ": 10 x 3 pixels\n" + blocks + "\n" + std::string(10, ' ') + "\n");
    const RunResult ascii = runTool({"show", "--ascii", dir.file("a.xbm")});
    EXPECT_EQ(ascii.out, dir.file("a.xbm") + ": 10 x 3 pixels\n#........#\n##########\n..........\n");
}

TEST(WindowsNames, UnicodeNamesReachTheFilesWhateverTheCodePage)
{
    ScratchFolder dir;
    // The name mixes a space with two- and three-byte UTF-8 sequences, so it depends on the
    // quoting as well as the encoding of the command line. info has to print it back byte for
    // byte.
    const std::string in = dir.file("\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xe6\x97\xa5.xbm");
    writeFile(in, kTenByThree);
    const RunResult info = runTool({"info", in});
    EXPECT_EQ(info.exitStatus, 0) << info.err;
    EXPECT_EQ(info.out, in + ": XBM image, 10 x 3 pixels, 1 bit per pixel, 12 bytes uncompressed\n");
    const std::string out = dir.file("\xce\xb1\xce\xb2.pbm");
    const RunResult decoded = runTool({"decode", in, out});
    EXPECT_EQ(decoded.exitStatus, 0) << decoded.err;
    EXPECT_EQ(readFile(out), kTenByThreeP4);
}

TEST(WindowsOutput, AReplacedFileKeepsItsAttributesAndNoTemporaryStays)
{
    ScratchFolder dir;
    writeFile(dir.file("in.xbm"), kTenByThree);
    writeFile(dir.file("out.pbm"), kOld);
    // An ASSERT, since the attribute check at the end would mean nothing if the file had never
    // been hidden.
    ASSERT_TRUE(SetFileAttributesW(wide(dir.file("out.pbm")).c_str(), FILE_ATTRIBUTE_HIDDEN));
    const RunResult r = runTool({"decode", dir.file("in.xbm"), dir.file("out.pbm")});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(readFile(dir.file("out.pbm")), kTenByThreeP4);
    EXPECT_NE(attributesOf(dir.file("out.pbm")) & FILE_ATTRIBUTE_HIDDEN, 0u);
    // The list must match exactly, so a temporary left beside OUT would show as an extra entry.
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"in.xbm", "out.pbm"}));
}

TEST(WindowsOutput, EncodeReplacesThroughItsPrivateFolder)
{
    ScratchFolder dir;
    writeFile(dir.file("in.pbm"), kTenByThreeP4);
    writeFile(dir.file("out.xbm"), kOld);
    const RunResult r = runTool({"encode", dir.file("in.pbm"), dir.file("out.xbm")});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    // The name inside the file follows OUT, not the input: out.xbm gives out_xbm although the
    // picture came from in.pbm.
    EXPECT_EQ(readFile(dir.file("out.xbm")), savedTenByThree("out_xbm"));
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"in.pbm", "out.xbm"}));
}

TEST(WindowsOutput, BackslashesSeparateFolders)
{
    ScratchFolder dir;
    writeFile(dir.file("in.pbm"), kTenByThreeP4);
    // Rewrites the folder with backslashes alone, so the tool must split "folder\in.pbm" at a
    // backslash to arrive at in.xbm in that folder.
    std::string folder = dir.path();
    for (char &c : folder)
        c = c == '/' ? '\\' : c;
    const RunResult r = runTool({"encode", "-o", folder, folder + "\\in.pbm"});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(readFile(dir.file("in.xbm")), savedTenByThree("in_xbm"));
}

TEST(WindowsOutput, AReadOnlyFileIsRefusedAndKept)
{
    ScratchFolder dir;
    writeFile(dir.file("in.xbm"), kTenByThree);
    writeFile(dir.file("out.pbm"), kOld);
    ASSERT_TRUE(SetFileAttributesW(wide(dir.file("out.pbm")).c_str(), FILE_ATTRIBUTE_READONLY));
    const RunResult r = runTool({"decode", dir.file("in.xbm"), dir.file("out.pbm")});
    // Made writable again before the checks, because Windows does not delete a file marked
    // read-only and a failed EXPECT does not stop the test.
    SetFileAttributesW(wide(dir.file("out.pbm")).c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(r.exitStatus, 1);
    // The reason is asked of the system, not spelled out, so the test holds in whatever language
    // Windows gives its messages.
    EXPECT_EQ(r.err, "xbmtool: " + dir.file("out.pbm") + ": cannot open for writing: " +
                         systemWords(ERROR_ACCESS_DENIED) + " (FLT_ERR_OPEN, -10)\n");
    EXPECT_EQ(readFile(dir.file("out.pbm")), kOld);
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"in.xbm", "out.pbm"}));
}

TEST(WindowsOutput, AFileHeldOpenWithoutSharingIsReportedWithTheSystemsReason)
{
    ScratchFolder dir;
    writeFile(dir.file("in.xbm"), kTenByThree);
    writeFile(dir.file("out.pbm"), kOld);
    // Share mode 0 makes other attempts to open the file fail with ERROR_SHARING_VIOLATION for as
    // long as this handle is open.
    const HANDLE held = CreateFileW(wide(dir.file("out.pbm")).c_str(), GENERIC_READ, 0, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const RunResult r = runTool({"decode", dir.file("in.xbm"), dir.file("out.pbm")});
    // Has to come before readFile below, which could not open the file while it is held.
    CloseHandle(held);
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.err, "xbmtool: " + dir.file("out.pbm") + ": cannot open for writing: " +
                         systemWords(ERROR_SHARING_VIOLATION) + " (FLT_ERR_OPEN, -10)\n");
    EXPECT_EQ(readFile(dir.file("out.pbm")), kOld);
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"in.xbm", "out.pbm"}));
}

TEST(WindowsOutput, AFolderIsRefused)
{
    ScratchFolder dir;
    writeFile(dir.file("in.xbm"), kTenByThree);
    ASSERT_TRUE(CreateDirectoryW(wide(dir.file("out.pbm")).c_str(), nullptr));
    // The folder out.pbm already stands in the output folder, but the result is named after the
    // input, in.pbm, so this run succeeds beside it.
    const RunResult r = runTool({"decode", "--to", "pbm", "-o", dir.path(), dir.file("in.xbm")});
    // -o DIR: in.pbm is free; the folder out.pbm is OUT itself below.
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    // Here the folder itself is OUT. The reason expected is the fixed text "Is a directory", not
    // one from systemWords.
    const RunResult refused = runTool({"decode", dir.file("in.xbm"), dir.file("out.pbm")});
    EXPECT_EQ(refused.exitStatus, 1);
    EXPECT_EQ(refused.err, "xbmtool: " + dir.file("out.pbm") +
                               ": cannot open for writing: Is a directory (FLT_ERR_OPEN, -10)\n");
}

// Devices are written into as they are, whatever the name's case and
// extension ("NUL.pbm" is the null device too).
class WindowsDevice : public ::testing::TestWithParam<const char *> {};

TEST_P(WindowsDevice, IsWrittenInto)
{
    ScratchFolder dir;
    writeFile(dir.file("in.xbm"), kTenByThree);
    writeFile(dir.file("in.pbm"), kTenByThreeP4);
    const std::string device = GetParam();
    const RunResult decoded = runTool({"decode", "--to", "pbm", dir.file("in.xbm"), device});
    EXPECT_EQ(decoded.exitStatus, 0) << decoded.err;
    const RunResult encoded = runTool({"encode", dir.file("in.pbm"), device});
    EXPECT_EQ(encoded.exitStatus, 0) << encoded.err;
    // Exit status 0 is not enough: neither run may print a warning about the device.
    EXPECT_EQ(decoded.err + encoded.err, "");
    // The two inputs must be the sole entries, so writing to the device leaves no temporary or
    // result in this folder.
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"in.pbm", "in.xbm"}));
}

// The test runs once for each name: upper case, lower case and the device path, which is \\.\NUL
// once C++ has halved the backslashes.
INSTANTIATE_TEST_SUITE_P(Names, WindowsDevice, ::testing::Values("NUL", "nul", "\\\\.\\NUL"));

} // namespace
