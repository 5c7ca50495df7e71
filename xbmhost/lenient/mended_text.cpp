// SPDX-License-Identifier: MIT
#include "xbmhost/lenient/mended_text.h"

// Copies the file to out across successive calls, putting the replacement texts in place of the
// renamed stretches. offset_, nextEdit_ and comments_ carry over from call to call, so the pieces
// must come in file order, and the edits in ascending order.
MendedText::MendedText(const XbmTextScan &scan) : edits_(scan.lenient.renames) {}

void MendedText::pass(const unsigned char *bytes, size_t size, std::string &out)
{
    for (size_t i = 0; i < size; ++i, ++offset_) {
        const unsigned char byte = bytes[i];
        // Comments are followed through the file's own bytes, renamed or not.
        const bool inside = insideComment(comments_);
        comments_ = stateAfter(comments_, byte);
        while (nextEdit_ < edits_.size() && offset_ >= edits_[nextEdit_].offset + edits_[nextEdit_].length)
            ++nextEdit_;
        if (nextEdit_ < edits_.size() && offset_ >= edits_[nextEdit_].offset) {
            // The replacement goes out once, at the edit's first byte; the other bytes it covers
            // are dropped, even when they arrive in a later call.
            if (offset_ == edits_[nextEdit_].offset)
                out += edits_[nextEdit_].text;
            continue;
        }
        out += inside && refusedInLine(byte) ? kMendedCommentByte : static_cast<char>(byte);
    }
}
