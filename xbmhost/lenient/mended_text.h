// SPDX-License-Identifier: MIT
// The text that --lenient hands the module: the file as it is but for what
// the lenient reading let pass (xbmhost/refusals/xbm_text.h's LenientFinds). The
// array taken whatever its name is renamed after the image, as the module
// looks for it, the new name padded with spaces to the old one's length
// when shorter; every byte inside a comment that the module refuses is
// read as '?'. Lines and offsets stay as they were, but for the bytes
// after a name that grew.
#ifndef XBMHOST_MENDED_TEXT_H
#define XBMHOST_MENDED_TEXT_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "xbmhost/refusals/comment_bytes.h"
#include "xbmhost/refusals/xbm_text.h"

class MendedText {
  public:
    // scan: the lenient reading of the file.
    explicit MendedText(const XbmTextScan &scan);

    // The next bytes of the file, mended onto out.
    void pass(const unsigned char *bytes, size_t size, std::string &out);

  private:
    bool rename_;
    uint64_t renameAt_;
    size_t oldLength_;
    std::string newName_;
    uint64_t offset_ = 0;
    CommentState comments_ = CommentState::Code;
};

#endif
