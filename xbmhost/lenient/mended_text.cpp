// SPDX-License-Identifier: MIT
#include "xbmhost/lenient/mended_text.h"

MendedText::MendedText(const XbmTextScan &scan)
    : rename_(scan.lenient.arrayRenamed), renameAt_(scan.lenient.arrayNameOffset),
      oldLength_(scan.lenient.arrayName.size()), newName_(scan.name + "_bits")
{
    if (newName_.size() < oldLength_)
        newName_.append(oldLength_ - newName_.size(), ' ');
}

void MendedText::pass(const unsigned char *bytes, size_t size, std::string &out)
{
    for (size_t i = 0; i < size; ++i, ++offset_) {
        const unsigned char byte = bytes[i];
        const bool inside = insideComment(comments_);
        comments_ = stateAfter(comments_, byte);
        if (rename_ && offset_ >= renameAt_ && offset_ < renameAt_ + oldLength_) {
            if (offset_ == renameAt_)
                out += newName_;
            continue;
        }
        out += inside && refusedInLine(byte) ? kMendedCommentByte : static_cast<char>(byte);
    }
}
