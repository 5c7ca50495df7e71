// SPDX-License-Identifier: MIT
#include "tool_refusal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "child_process.h"

namespace bench {
namespace {

// Checks that explaining a refusal costs little beside the decode itself. For each of two sizes it
// writes one file that lacks its last value and one that is complete, and first makes sure that
// the refusal is explained in words. Only then are four decodes timed in turn, each of which has
// to end with its expected exit code. The files are removed before the next size starts, and both
// ratios become targets even when nothing was timed.
constexpr int kRounds = 5;

// 8 pixels wide, height rows + 1, with rows values of "0," sixty a line
// (values added: one more), as a hand-cut file ends too soon.
void writeTall(const std::string &path, int64_t rows, bool complete)
{
    FILE *file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        throw std::runtime_error("cannot create " + path);
    // At 8 pixels a row takes one byte, hence one value, so a height of rows + 1 asks for one
    // value more than the loop below writes.
    std::fprintf(file, "#define t_width 8\n#define t_height %lld\nstatic char t_bits[] = {\n",
                 static_cast<long long>(rows + 1));
    std::string line;
    for (int v = 0; v < 60; ++v)
        line += "0,";
    line += '\n';
    // 2000000 rows make 33333 full lines of 60 values and leave 20 over. A line is 121 bytes with
    // its newline, about 4 MB in all.
    for (int64_t full = 0; full < rows / 60; ++full)
        std::fwrite(line.data(), 1, line.size(), file);
    // Each value is two characters, "0,", so the 20 left over are the first 40 bytes of the same
    // line.
    std::fwrite(line.data(), 1, 2 * static_cast<size_t>(rows % 60), file);
    std::fputs(complete ? "0,};\n" : "};\n", file);
    if (std::fclose(file) != 0)
        throw std::runtime_error("cannot write " + path);
}

std::string fileText(const std::string &path)
{
    // A file that cannot be opened gives an empty string, in which the search for the explanation
    // finds nothing.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

void measureToolRefusal(const std::string &tool, TargetTable &targets)
{
    std::printf("Timing xbmtool's explanation of a refusal on tall files one value short ...\n");
    std::fflush(stdout);
    struct Size {
        const char *label;
        int64_t rows;
    };
    const Size sizes[] = {{"4 MB", 2000000}, {"20 MB", 10000000}};
    std::printf(
        "\nxbmtool decode of a file one value short (refused at its end, explained) against the plain\n"
        "decode of the same file with the value added, 8 x 2000001 (4 MB) and 8 x 10000001 (20 MB),\n"
        "fastest of %d runs each\n",
        kRounds);
    for (const Size &size : sizes) {
        const std::string shortFile = "tall_short_" + std::to_string(size.rows) + ".xbm";
        const std::string fullFile = "tall_full_" + std::to_string(size.rows) + ".xbm";
        writeTall(shortFile, size.rows, false);
        writeTall(fullFile, size.rows, true);
        // The refusal must be explained, not left at the status table's words.
        const ChildResult check = runChild({tool, "decode", shortFile, "tall.pbm"}, "", "", "tall.err");
        // Read before the timed runs, which are given the same tall.err.
        const std::string words = fileText("tall.err");
        // Exit code 1 alone is not enough: the text has to name the size too, as in " values for
        // its 8 x 2000001 pixels".
        const bool explained = check.started && check.exitCode == 1 &&
                               words.find(" values for its 8 x " + std::to_string(size.rows + 1) +
                                          " pixels") != std::string::npos;
        // refused, refused --lenient, decoded, decoded --lenient
        const std::vector<std::string> commands[] = {{tool, "decode", shortFile, "tall.pbm"},
                                                     {tool, "decode", "--lenient", shortFile, "tall.pbm"},
                                                     {tool, "decode", fullFile, "tall.pbm"},
                                                     {tool, "decode", "--lenient", fullFile, "tall.pbm"}};
        // Parallel to commands: the two refusals must exit with 1, the two decodes with 0.
        const int exits[] = {1, 1, 0, 0};
        double best[] = {INFINITY, INFINITY, INFINITY, INFINITY};
        // Without an explanation the loop is skipped, since the time of a bare refusal would
        // answer another question.
        bool ran = explained;
        for (int round = 0; round < kRounds && ran; ++round) {
            // In turn, the order reversed each round, so that load from
            // elsewhere slows each alike.
            for (int i = 0; i < 4 && ran; ++i) {
                // Even rounds go 0, 1, 2, 3 and odd ones 3, 2, 1, 0.
                const int which = round % 2 == 0 ? i : 3 - i;
                const ChildResult r = runChild(commands[which], "", "", "tall.err");
                ran = r.started && r.exitCode == exits[which];
                // A failed run can enter its time here too, but it has cleared ran, and then no
                // entry of best is used.
                best[which] = std::min(best[which], r.seconds);
            }
        }
        for (const std::string &file :
             {shortFile, fullFile, std::string("tall.pbm"), std::string("tall.err")})
            std::remove(file.c_str());

        const std::string label = size.label;
        if (ran) {
            std::printf("%-46s %10.1f ms\n", (label + " decode, refused").c_str(), best[0] * 1e3);
            std::printf("%-46s %10.1f ms\n", (label + " decode --lenient, refused").c_str(), best[1] * 1e3);
            std::printf("%-46s %10.1f ms\n", (label + " decode, value added").c_str(), best[2] * 1e3);
            std::printf("%-46s %10.1f ms\n", (label + " decode --lenient, value added").c_str(),
                        best[3] * 1e3);
            // The plain decode of the complete file, best[2], is the divisor throughout: 30 ms
            // refused over 20 ms decoded gives 1.50.
            std::printf("%-46s %10.2f x\n", "refused over decoded", best[0] / best[2]);
            std::printf("%-46s %10.2f x\n", "refused --lenient over decoded", best[1] / best[2]);
            std::printf("%-46s %10.2f x\n", "decoded --lenient over decoded", best[3] / best[2]);
        } else {
            std::printf("%s: not timed: %s\n", size.label,
                        explained ? "a decode did not end as it should"
                                  : ("the refusal was not explained: " + words).c_str());
        }
        targets.add("refusal explained, " + label + ": time over decode, value added",
                    ran ? best[0] / best[2] : NAN, TargetTable::Goal::AtMost, 2);
        targets.add("refusal explained, " + label + " --lenient: time over decode, value added",
                    ran ? best[1] / best[2] : NAN, TargetTable::Goal::AtMost, 2);
    }
}

} // namespace bench
