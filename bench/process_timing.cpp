// SPDX-License-Identifier: MIT
#include "process_timing.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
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
        for (char c : word)
            line += c == '\'' ? std::string("'\\''") : std::string(1, c);
        line += '\'';
    }
    return line;
}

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

// The number after "key": within one result object of hyperfine's JSON.
double numberAfter(std::string_view object, const char *key)
{
    const std::string pattern = std::string("\"") + key + "\":";
    const size_t at = object.find(pattern);
    if (at == std::string_view::npos)
        return -1;
    const std::string rest(object.substr(at + pattern.size(), 64));
    char *end = nullptr;
    const double value = std::strtod(rest.c_str(), &end);
    return end == rest.c_str() ? -1 : value;
}

int countOf(std::string_view object, const char *arrayKey)
{
    const std::string pattern = std::string("\"") + arrayKey + "\":";
    const size_t at = object.find(pattern);
    if (at == std::string_view::npos)
        return 0;
    const size_t close = object.find(']', at);
    const std::string_view items = object.substr(at, close - at);
    int commas = 0;
    for (char c : items)
        commas += c == ',';
    return items.find_first_of("0123456789") == std::string_view::npos ? 0 : commas + 1;
}

} // namespace

bool timeWithHyperfine(std::vector<TimedCommand> &commands, int runs, int warmup, const std::string &jsonPath)
{
    std::vector<std::string> argv{"hyperfine",     "-N",
                                  "--style",       "basic",
                                  "--runs",        std::to_string(runs),
                                  "--warmup",      std::to_string(warmup),
                                  "--export-json", jsonPath};
    for (const TimedCommand &command : commands) {
        argv.push_back("--command-name");
        argv.push_back(command.name);
        argv.push_back(quoted(command.argv));
    }
    std::remove(jsonPath.c_str());
    if (!runChild(argv, "", "hyperfine.out", "hyperfine.err").ok())
        return false;
    const std::string json = readAll(jsonPath);
    for (TimedCommand &command : commands) {
        const std::string marker = "\"command\": \"" + command.name + "\"";
        const size_t at = json.find(marker);
        if (at == std::string::npos)
            return false;
        const size_t next = json.find("\"command\":", at + marker.size());
        const std::string_view object =
            std::string_view(json).substr(at, next == std::string::npos ? std::string::npos : next - at);
        command.median = numberAfter(object, "median");
        command.mean = numberAfter(object, "mean");
        command.min = numberAfter(object, "min");
        command.runs = countOf(object, "times");
    }
    return true;
}

} // namespace bench
