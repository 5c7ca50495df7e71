// SPDX-License-Identifier: MIT
#include "process_timing.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <string_view>

#include "child_process.h"

namespace bench {
namespace {

// hyperfine -N splits a command as a shell would: quote every word.
std::string quoted(const std::vector<std::string> &argv)
{
    std::string line;
    for (const std::string &word : argv) {
        if (!line.empty())
            line += ' ';
        line += '\'';
        // An apostrophe cannot stand inside single quotes, so it closes them, adds an escaped one
        // and opens them again: it's becomes 'it'\''s'.
        for (char c : word)
            line += c == '\'' ? std::string("'\\''") : std::string(1, c);
        line += '\'';
    }
    return line;
}

// An unreadable file gives an empty string, in which runRound finds no command and so fails the
// round.
std::string readAll(const std::string &path)
{
    std::string text;
    FILE *file = std::fopen(path.c_str(), "r");
    if (file == nullptr)
        return text;
    char chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        text.append(chunk, got);
    std::fclose(file);
    return text;
}

// Every number of the "times" array within one result object of
// hyperfine's JSON, appended to times.
void appendTimes(std::string_view object, std::vector<double> &times)
{
    const std::string_view key = "\"times\":";
    const size_t at = object.find(key);
    if (at == std::string_view::npos)
        return;
    const size_t open = object.find('[', at);
    // The array holds plain numbers, so the first closing bracket after the key ends it.
    const size_t close = object.find(']', at);
    if (open == std::string_view::npos || close == std::string_view::npos || close < open)
        return;
    // Copied because strtod needs a terminating null, which a string_view does not promise.
    const std::string items(object.substr(open + 1, close - open - 1));
    const char *cursor = items.c_str();
    for (;;) {
        char *end = nullptr;
        const double value = std::strtod(cursor, &end);
        // No number could be read: the end of the list, or an empty one. For "0.012, 0.013" this
        // is reached on the third pass, with two values stored.
        if (end == cursor)
            break;
        times.push_back(value);
        cursor = end;
        while (*cursor == ',' || *cursor == ' ' || *cursor == '\n')
            ++cursor;
    }
}

// One hyperfine run over commands in the given order, its times appended
// to each command's list.
bool runRound(const std::vector<TimedCommand> &commands, const std::vector<size_t> &order, int runs,
              int warmup, const std::string &jsonPath, std::vector<std::vector<double>> &times)
{
    std::vector<std::string> argv{"hyperfine",     "-N",
                                  "--style",       "basic",
                                  "--runs",        std::to_string(runs),
                                  "--warmup",      std::to_string(warmup),
                                  "--export-json", jsonPath};
    // The order affects only the command line; results are found by name below and stored by the
    // command's own index.
    for (size_t index : order) {
        argv.push_back("--command-name");
        argv.push_back(commands[index].name);
        argv.push_back(quoted(commands[index].argv));
    }
    // A leftover file from the round before would otherwise be read as this round's if no new one
    // were written.
    std::remove(jsonPath.c_str());
    if (!runChild(argv, "", "hyperfine.out", "hyperfine.err").ok())
        return false;
    const std::string json = readAll(jsonPath);
    for (size_t index = 0; index < commands.size(); ++index) {
        // Names must differ from each other and need no JSON escaping: the search takes the first
        // exact match.
        const std::string marker = "\"command\": \"" + commands[index].name + "\"";
        const size_t at = json.find(marker);
        if (at == std::string::npos)
            return false;
        // The slice stops at the next command's entry, so one without times cannot pick up its
        // neighbour's.
        const size_t next = json.find("\"command\":", at + marker.size());
        appendTimes(std::string_view(json).substr(at, next == std::string::npos ? std::string::npos : next - at),
                    times[index]);
    }
    return true;
}

// Takes a copy because it sorts. The list must not be empty, which the caller checks. For 1, 2, 4,
// 9 middle is 2 and the result is (2 + 4) / 2 = 3.
double medianOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace

bool timeWithHyperfine(std::vector<TimedCommand> &commands, int rounds, int runsPerRound, int warmup,
                       const std::string &jsonPath)
{
    // Indexed like commands, not like order, so reversing the order never mixes up the lists.
    std::vector<std::vector<double>> times(commands.size());
    std::vector<size_t> order(commands.size());
    for (size_t index = 0; index < order.size(); ++index)
        order[index] = index;
    for (int round = 0; round < rounds; ++round) {
        if (!runRound(commands, order, runsPerRound, warmup, jsonPath, times))
            return false;
        // The next round runs the commands the other way round, so that a
        // drift of the machine's speed falls on each of them alike.
        std::reverse(order.begin(), order.end());
    }
    for (size_t index = 0; index < commands.size(); ++index) {
        const std::vector<double> &all = times[index];
        // Also reached with zero rounds, and keeps medianOf and min_element from an empty list.
        if (all.empty())
            return false;
        TimedCommand &command = commands[index];
        // The figures pool all rounds: 4 rounds of 10 runs give one median over 40 times, not a
        // median of medians.
        command.median = medianOf(all);
        command.mean = std::accumulate(all.begin(), all.end(), 0.0) / static_cast<double>(all.size());
        command.min = *std::min_element(all.begin(), all.end());
        command.runs = static_cast<int>(all.size());
    }
    return true;
}

} // namespace bench
