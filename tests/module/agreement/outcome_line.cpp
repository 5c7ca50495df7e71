// SPDX-License-Identifier: MIT
#include "outcome_line.h"

#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "common/xbm_header.h"
#include "common/xbm_status.h"
#include "fnv1a64.h"
#include "host_calls.h"

namespace agreement {
namespace {

bool readBytes(const std::filesystem::path &path, std::vector<uint8_t> &bytes)
{
    // Binary mode keeps Windows from translating line endings, so the hash covers the file's exact
    // bytes.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Fills 16 digits from the right, four bits a step, and keeps the leading zeros: 0x1F gives
// 000000000000001f. The fixed width makes equal hashes equal text.
std::string hex(uint64_t value)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text(16, '0');
    for (int i = 15; i >= 0; --i, value >>= 4)
        text[static_cast<size_t>(i)] = kDigits[value & 0xF];
    return text;
}

// A status without a name in the table is written as its number, so -2 appears as "-2" and stays
// comparable.
std::string statusText(int32_t status)
{
    const char *name = fltStatusName(status);
    return name != nullptr ? name : std::to_string(status);
}

} // namespace

// Runs the three calls in order, since each feeds the next: the size from fltInfo shapes the load,
// and the loaded rows become the image to save. Only an unreadable input returns without a line;
// any later trouble is noted beside a complete one.
Outcome outcomeOf(const std::string &name, const std::filesystem::path &input,
                  const std::filesystem::path &saveFolder)
{
    Outcome outcome;
    std::vector<uint8_t> bytes;
    if (!readBytes(input, bytes)) {
        outcome.trouble = "cannot read " + input.string();
        return outcome;
    }
    Fnv1a64 inputHash;
    inputHash.add(bytes.data(), bytes.size());

    const hostcalls::InfoResult info = hostcalls::describe(input.string());
    const bool described = info.status == FLT_SUCCESS;
    const int32_t width = described ? info.info.width : 8;
    const int32_t height = described ? info.info.height : 1;

    const hostcalls::LoadResult load = hostcalls::load(input.string(), width, height);
    if (load.badCallbackArguments)
        outcome.trouble = "fltLoad gave its row callback wrong arguments";
    Fnv1a64 rowsHash;
    hostcalls::Rows byIndex;
    // Rows are hashed in the order they arrive, so the same rows delivered in another order change
    // the hash.
    for (size_t i = 0; i < load.rows.size(); ++i) {
        const int32_t index = load.indices[i];
        rowsHash.addInt32(index);
        rowsHash.addInt32(load.flags[i]);
        rowsHash.add(load.rows[i].data(), load.rows[i].size());
        // An index outside 0 to height - 1 still counts in the hash but is not stored, as a
        // negative one would turn into a huge position. If row 3 comes first, byIndex grows to 4
        // with rows 0 to 2 empty; a repeated index keeps the later row.
        if (index >= 0 && index < height) {
            if (byIndex.size() <= static_cast<size_t>(index))
                byIndex.resize(static_cast<size_t>(index) + 1);
            byIndex[static_cast<size_t>(index)] = load.rows[i];
        }
    }

    std::string saveStatus = "-";
    std::string fileHash = "-";
    if (load.status == FLT_SUCCESS) {
        hostcalls::SaveImage image;
        image.width = width;
        image.height = height;
        image.rows = byIndex;
        // Named as the input, so that the image name derived from the path
        // is part of what must agree.
        const std::filesystem::path saved = saveFolder / (input.stem().string() + ".xbm");
        const hostcalls::SaveResult save = hostcalls::save(saved.string(), image);
        if (save.badCallbackArguments)
            outcome.trouble = "fltSave gave its callbacks wrong arguments";
        saveStatus = statusText(save.status);
        std::vector<uint8_t> written;
        // Whatever a failed save left behind is hashed as well. A file that is not there is
        // trouble only when fltSave reported success.
        if (readBytes(saved, written)) {
            Fnv1a64 savedHash;
            savedHash.add(written.data(), written.size());
            fileHash = hex(savedHash.value());
        } else if (save.status == FLT_SUCCESS) {
            outcome.trouble = "fltSave succeeded, but " + saved.string() + " cannot be read";
        }
        // Inputs share saveFolder, so a file left here could be taken for the output of a later
        // input with the same stem. The error code keeps a missing file from throwing.
        std::error_code ignored;
        std::filesystem::remove(saved, ignored);
    }

    outcome.line = name + " input=" + hex(inputHash.value()) + " info=" + statusText(info.status) + " " +
                   std::to_string(width) + "x" + std::to_string(height) + " load=" + statusText(load.status) +
                   " rows=" + std::to_string(load.rows.size()) + ":" + hex(rowsHash.value()) +
                   " save=" + saveStatus + " file=" + fileHash;
    return outcome;
}

std::string fieldOf(const std::string &line, const std::string &key)
{
    // The leading space makes the key match from its first letter, and the value ends at the next
    // space or the line's end: "info" yields the status alone, without the size after it.
    const std::string marker = " " + key + "=";
    const size_t at = line.find(marker);
    if (at == std::string::npos)
        return "";
    const size_t start = at + marker.size();
    const size_t end = line.find(' ', start);
    return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

} // namespace agreement
