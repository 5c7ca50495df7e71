// SPDX-License-Identifier: MIT
#include "lenient/xbm_reading.h"

#include <memory>
#include <vector>

#include "xbmhost/refusals/xbm_text.h"
#include "xbmhost/lenient/mended_text.h"
#include "xbmhost/system/files.h"

namespace {

// Settles which path an XBM is described from: the file's own, or that of a mended copy. For a
// lenient reading of a regular file, describe() scans the text first; if the scan let something
// pass, it prints the notes, has copy_ write the text through MendedText, and gives describeXbm
// the copy's path and look. The copy belongs to the object, which must therefore outlive the use
// of its path.
std::string count(uint64_t bytes)
{
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

// One line per thing let pass, in the file's order; the bytes inside
// comments one line per line of the file.
void tellWhatWasLetPass(const XbmTextScan &scan, const std::string &name)
{
    const LenientFinds &finds = scan.lenient;
    const std::vector<TextPlace> &places = finds.commentBytePlaces;
    const auto arrayWords = [&] {
        return "line " + std::to_string(finds.arrayNamePlace.line) + ": the array " + finds.arrayName +
               " is not named after " + scan.nameDefine;
    };
    // Starts as true when there is no renamed array, so that neither place below prints the note.
    bool arrayTold = !finds.arrayRenamed;
    for (size_t i = 0; i < finds.commentBytes.size();) {
        size_t last = i;
        while (last + 1 < finds.commentBytes.size() && places[last + 1].line == places[i].line)
            ++last;
        if (!arrayTold && finds.arrayNameOffset < finds.commentBytes[i]) {
            reportNote(name, arrayWords() + "; read anyway");
            arrayTold = true;
        }
        reportNote(name, "line " + std::to_string(places[i].line) + ", column " +
                             std::to_string(places[i].column) + ": " + count(last - i + 1) +
                             " outside printable ASCII in a comment; read anyway");
        i = last + 1;
    }
    if (!arrayTold)
        reportNote(name, arrayWords() + "; read anyway");
    // The list may hold fewer bytes than were counted: 10 counted and 8 listed give "and 2 bytes
    // more". places.back() needs at least one listed place.
    const uint64_t untold = finds.commentByteCount - finds.commentBytes.size();
    if (untold > 0) {
        reportNote(name, "and " + count(untold) + " more outside printable ASCII in comments after line " +
                             std::to_string(places.back().line) + "; read anyway");
    }
}

} // namespace

bool XbmReading::describe(const FilterModule &module, const std::string &path, const InputLook &look,
                          const std::string &name, bool lenient, bool rows, XbmFacts &facts, Failure &failure)
{
    path_ = path;
    const InputLook *described = &look;
    // A stream (a FIFO named as FILE) is not read twice.
    if (lenient && look.regularBytes >= 0) {
        const std::unique_ptr<FILE, int (*)(FILE *)> file(openStreamForReading(path.c_str()), std::fclose);
        const XbmTextScan scan = file != nullptr ? scanXbmText(file.get(), rows, true) : XbmTextScan{};
        if (scan.lenient.any()) {
            tellWhatWasLetPass(scan, name);
            // One MendedText takes the pieces in order; the filter borrows it, and openCopy is
            // done with the filter when it returns.
            MendedText mended(scan);
            const CopyFilter filter = [&](const unsigned char *bytes, size_t size, std::string &out) {
                mended.pass(bytes, size, out);
            };
            if (!copy_.openCopy(path, name, filter, failure))
                return false;
            path_ = copy_.path();
            described = &copy_.look();
        }
    }
    if (describeXbm(module, path_, *described, facts, failure))
        return true;
    // path_ may be the copy's temporary name, so the failure is given the file's own.
    failure.file = name;
    return false;
}
