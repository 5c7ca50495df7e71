// SPDX-License-Identifier: MIT
// The hostile files through xbmtool: a file the module declines, or cannot
// load at its own size, makes the tool exit with status 1 and one line of
// error; a file that loads is described and decoded with status 0.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "common/xbm_status.h"
#include "hostile_cases.h"

namespace {

using namespace hostile;

// Runs the xbmtool program through the shell on the shared hostile cases and on damaged copies of
// a good file, then checks its exit status, its two output streams and the image file it leaves.
// The fixture gives each test a temporary directory of its own. Inside it, put writes the input
// file, and tool sends both streams to files that are read back into a ToolRun once the program
// has ended. The expected outcome follows from the status, size and load results recorded with
// each case.
struct ToolRun {
    // Stays -1 unless the shell exited normally, which matches neither of the statuses 0 and 1
    // that the tests accept.
    int exitStatus = -1;
    std::string out;
    std::string err;
};

std::string readAll(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Between single quotes the shell treats nothing as special except the closing quote. A quote
// inside the text therefore closes the string, adds an escaped quote and opens it again: it's
// becomes 'it'\''s'.
std::string quoted(const std::string &text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

class ToolOnHostileFiles : public ::testing::Test {
  protected:
    void SetUp() override
    {
        const char *tmp = getenv("TMPDIR");
        std::string dir =
            std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/xbm_hostile_tool_XXXXXX";
        // mkdtemp replaces the XXXXXX in place, so it needs a writable buffer; dir_ is set only
        // once the directory exists.
        ASSERT_NE(mkdtemp(&dir[0]), nullptr);
        dir_ = dir;
    }
    void TearDown() override
    {
        std::filesystem::remove_all(dir_);
    }

    std::string put(const std::string &name, const std::string &text)
    {
        const std::filesystem::path path = dir_ / (name + ".xbm");
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the tool is started on it. A second put with the same name replaces the
        // first file.
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    ToolRun tool(const std::string &arguments)
    {
        const std::filesystem::path out = dir_ / "stdout", err = dir_ / "stderr";
        // The arguments go into the command as they are, so callers must pass each path through
        // quoted themselves.
        const std::string command = quoted(XBM_TOOL_PATH) + " --module " + quoted(XBM_MODULE_PATH) + " " +
                                    arguments + " >" + quoted(out.string()) + " 2>" + quoted(err.string());
        const int raw = system(command.c_str());
        ToolRun run;
        // system returns a wait status rather than an exit code: on Linux an exit with 1 arrives
        // as 256. WEXITSTATUS is only meaningful after WIFEXITED.
        run.exitStatus = raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        run.out = readAll(out);
        run.err = readAll(err);
        return run;
    }

    std::filesystem::path dir_;
};

// The first line feed must also be the last character. "ab\n" has it at 2 with size 3 and passes;
// "a\nb\n" has its first at 1 with size 4 and fails.
bool isOneLine(const std::string &text)
{
    return !text.empty() && text.back() == '\n' && text.find('\n') == text.size() - 1;
}

// Whether the module loads the file at the size fltInfo reports.
bool loadsAtItsOwnSize(const HostileCase &c)
{
    if (c.info.status != FLT_SUCCESS || c.info.width <= 0 || c.info.height <= 0)
        return false;
    // The first entry with the reported size decides. A case that lists no load at that size
    // counts as not loading.
    for (const LoadCase &l : c.loads)
        if (l.width == c.info.width && l.height == c.info.height)
            return l.status == FLT_SUCCESS;
    return false;
}

TEST_F(ToolOnHostileFiles, FailWithOneLineOrDecode)
{
    int declined = 0;
    for (const HostileCase &c : hostileCases()) {
        SCOPED_TRACE(c.name);
        const std::string file = put(c.name, c.text);
        const std::string pbm = (dir_ / "out.pbm").string();
        // Removes the output of the previous case, so that the existence checks below can only be
        // about this decode.
        std::filesystem::remove(pbm);

        const ToolRun info = tool("info " + quoted(file));
        if (c.info.status != FLT_SUCCESS) {
            ++declined;
            EXPECT_EQ(info.exitStatus, 1);
            EXPECT_TRUE(info.out.empty()) << info.out;
            EXPECT_TRUE(isOneLine(info.err)) << info.err;
            EXPECT_NE(info.err.find(fltStatusName(c.info.status)), std::string::npos) << info.err;
        } else if (loadsAtItsOwnSize(c)) {
            EXPECT_EQ(info.exitStatus, 0) << info.err;
            EXPECT_TRUE(isOneLine(info.out)) << info.out;
            EXPECT_NE(info.out.find(std::to_string(c.info.width) + " x " + std::to_string(c.info.height)),
                      std::string::npos)
                << info.out;
        } else {
            // The tool may refuse a size its file cannot hold although the
            // module describes it: either way one line, on the right stream.
            EXPECT_TRUE(info.exitStatus == 0 || info.exitStatus == 1) << info.exitStatus;
            EXPECT_TRUE(isOneLine(info.exitStatus == 0 ? info.out : info.err)) << info.out << info.err;
            EXPECT_TRUE((info.exitStatus == 0 ? info.err : info.out).empty()) << info.out << info.err;
        }

        const ToolRun decode = tool("decode " + quoted(file) + " " + quoted(pbm));
        // Declined cases also take the else branch, because loadsAtItsOwnSize is false for every
        // status other than FLT_SUCCESS.
        if (loadsAtItsOwnSize(c)) {
            EXPECT_EQ(decode.exitStatus, 0) << decode.err;
            EXPECT_TRUE(std::filesystem::exists(pbm));
        } else {
            EXPECT_EQ(decode.exitStatus, 1);
            EXPECT_TRUE(isOneLine(decode.err)) << decode.err;
            EXPECT_FALSE(std::filesystem::exists(pbm)) << "a failed decode left its output";
        }
    }
    // Without this, a case list that had lost its declined files would still pass the loop. At
    // least 11 are needed.
    EXPECT_GT(declined, 10);
}

// A byte outside printable ASCII at any position of a good file.
TEST_F(ToolOnHostileFiles, ForbiddenByteInEveryPosition)
{
    const std::string good = goodFile();
    // Index of the first byte after the line that holds the opening brace: a brace at 60 followed
    // by its line feed at 61 gives 62.
    const size_t dataStart = good.find('\n', good.find('{')) + 1;
    for (size_t at = 0; at < good.size(); ++at) {
        SCOPED_TRACE("0x80 at " + std::to_string(at));
        std::string text = good;
        // The byte is replaced, not inserted, so the text keeps its length and dataStart holds for
        // every copy.
        text[at] = static_cast<char>(0x80);
        const std::string file = put("byte", text);
        const ToolRun info = tool("info " + quoted(file));
        // Up to dataStart the bad byte must make info fail; from there on info must still succeed,
        // while decode has to fail in both cases.
        EXPECT_EQ(info.exitStatus, at < dataStart ? 1 : 0);
        EXPECT_TRUE(isOneLine(at < dataStart ? info.err : info.out));
        const ToolRun decode = tool("decode " + quoted(file) + " " + quoted((dir_ / "out.pbm").string()));
        EXPECT_EQ(decode.exitStatus, 1);
        EXPECT_TRUE(isOneLine(decode.err)) << decode.err;
        EXPECT_NE(decode.err.find("FLT_ERR_BAD_CONTENT"), std::string::npos) << decode.err;
    }
}

} // namespace
