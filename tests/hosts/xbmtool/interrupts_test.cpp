// SPDX-License-Identifier: MIT
// Interrupts: SIGINT, SIGTERM, SIGHUP and SIGPIPE in the middle of a run
// remove every temporary that the run made, leave OUT as it was, and end
// the tool by that signal. Each run is held in its middle by an input that
// stops coming: a FIFO that the test keeps open.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <tuple>

#include "conversions.h"
#include "tool_runner.h"

namespace {

using Names = std::vector<std::string>;

enum class Moment { DecodeReadingItsInput, EncodeSaving, EncodeSavingForStandardOutput };

struct Scenario {
    const char *label;
    Moment moment;
};

void PrintTo(const Scenario &c, std::ostream *os)
{
    *os << c.label;
}

std::string signalLabel(int signal)
{
    switch (signal) {
    case SIGINT:
        return "Sigint";
    case SIGTERM:
        return "Sigterm";
    case SIGHUP:
        return "Sighup";
    default:
        return "Sigpipe";
    }
}

class WriteEnd {
  public:
    ~WriteEnd()
    {
        finish();
    }
    // Opens the FIFO's writing end once the tool has opened its reading end.
    bool open(const std::string &fifo)
    {
        return waitUntil([&] {
            fd_ = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            return fd_ >= 0;
        });
    }
    bool write(const std::string &bytes)
    {
        return ::write(fd_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }
    void finish()
    {
        if (fd_ >= 0)
            close(fd_);
        fd_ = -1;
    }

  private:
    int fd_ = -1;
};

// The temporary entry in folder, or "".
std::string temporaryIn(const std::string &folder)
{
    for (const std::string &name : folderEntries(folder)) {
        if (name.rfind(".xbmtool-", 0) == 0)
            return name;
    }
    return "";
}

// decode: its temporary file is made beside OUT before it reads IN. encode:
// the module has made its file in the private folder and waits for rows.
bool middleReached(const std::string &folder, Moment moment)
{
    const std::string entry = temporaryIn(folder);
    if (entry.empty())
        return false;
    if (moment == Moment::DecodeReadingItsInput)
        return true;
    struct stat info {};
    return stat((folder + "/" + entry).c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           !folderEntries(folder + "/" + entry).empty();
}

class Interrupted : public ::testing::TestWithParam<std::tuple<int, Scenario>> {};

TEST_P(Interrupted, LeavesOutAsItWasAndNoTemporary)
{
    const int signal = std::get<0>(GetParam());
    const Moment moment = std::get<1>(GetParam()).moment;
    const Conversion &conversion = moment == Moment::DecodeReadingItsInput ? kDecode : kEncode;
    ScratchFolder dir;
    const std::string tmp = dir.file("tmp");
    ASSERT_EQ(mkdir(tmp.c_str(), 0700), 0);
    const std::string fifo = dir.file("in.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    Names entries = {"in.fifo", "tmp"};
    std::string out = "-";
    if (moment != Moment::EncodeSavingForStandardOutput) {
        out = dir.file(conversion.out);
        writeFile(out, "precious");
        entries.push_back(conversion.out);
        std::sort(entries.begin(), entries.end());
    }
    RunOptions options;
    options.environment = {{"TMPDIR", tmp}};
    options.ownSession = true;
    RunningProgram tool(toolCommand({conversion.command, fifo, out}), options);
    WriteEnd input;
    ASSERT_TRUE(input.open(fifo));
    // Part of the input: a first line, or a header and ten of 1000 rows.
    ASSERT_TRUE(
        input.write(conversion.encodes ? "P4\n8 1000\n" + std::string(10, '\0') : "#define t_width 10\n"));
    const std::string folder = out == "-" ? tmp : dir.path();
    ASSERT_TRUE(waitUntil([&] { return middleReached(folder, moment); }))
        << "the run never reached its middle";

    ASSERT_EQ(kill(tool.pid(), signal), 0);
    const RunResult r = tool.wait();
    input.finish();
    EXPECT_EQ(r.signal, signal) << r.err;
    EXPECT_EQ(r.exitStatus, 128 + signal);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(dir.entries(), entries);
    EXPECT_EQ(folderEntries(tmp), Names{});
    if (out != "-") {
        EXPECT_EQ(readFile(out), "precious");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Signals, Interrupted,
    ::testing::Combine(::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGPIPE),
                       ::testing::Values(Scenario{"DecodeReadingItsInput", Moment::DecodeReadingItsInput},
                                         Scenario{"EncodeSaving", Moment::EncodeSaving},
                                         Scenario{"EncodeSavingForStandardOutput",
                                                  Moment::EncodeSavingForStandardOutput})),
    [](const auto &info) { return signalLabel(std::get<0>(info.param)) + std::get<1>(info.param).label; });

// A reader of standard output that has gone: the first write raises a real
// SIGPIPE.
class ReaderGone : public ::testing::TestWithParam<Conversion> {};

TEST_P(ReaderGone, EndsTheToolBySigpipeAndLeavesNoTemporary)
{
    const Conversion &conversion = GetParam();
    ScratchFolder dir;
    const std::string tmp = dir.file("tmp");
    ASSERT_EQ(mkdir(tmp.c_str(), 0700), 0);
    RunOptions options;
    options.environment = {{"TMPDIR", tmp}};
    options.inputThroughPipe = true;
    options.standardInput = conversion.inBytes;
    options.closeOutputPipe = true;
    const RunResult r = runTool({conversion.command, "-", "-"}, options);
    EXPECT_EQ(r.signal, SIGPIPE) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(folderEntries(tmp), Names{});
}

INSTANTIATE_TEST_SUITE_P(Commands, ReaderGone, ::testing::Values(kDecode, kEncode),
                         [](const auto &info) { return conversionLabel(info.param); });

// A signal the tool was started with ignored stays so, and the run carries
// on: SIGHUP under nohup, SIGINT in a shell's background job.
class Ignored : public ::testing::TestWithParam<int> {};

TEST_P(Ignored, StaysIgnored)
{
    const int signal = GetParam();
    ScratchFolder dir;
    const std::string fifo = dir.file("in.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string out = dir.file("out.xbm");
    RunOptions options;
    options.ownSession = true;
    options.ignoredSignals = {signal};
    RunningProgram tool(toolCommand({"encode", fifo, out}), options);
    WriteEnd input;
    ASSERT_TRUE(input.open(fifo));
    ASSERT_TRUE(input.write(kTenByThreeP4.substr(0, 9)));
    ASSERT_TRUE(waitUntil([&] { return middleReached(dir.path(), Moment::EncodeSaving); }));
    ASSERT_EQ(kill(tool.pid(), signal), 0);
    ASSERT_TRUE(input.write(kTenByThreeP4.substr(9)));
    input.finish();
    const RunResult r = tool.wait();
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(readFile(out), savedTenByThree("out_xbm"));
    EXPECT_EQ(dir.entries(), (Names{"in.fifo", "out.xbm"}));
}

INSTANTIATE_TEST_SUITE_P(Signals, Ignored, ::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGPIPE),
                         [](const auto &info) { return signalLabel(info.param); });

} // namespace
