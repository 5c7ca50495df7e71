// SPDX-License-Identifier: MIT
// The text that --lenient hands the module: the file as it is but for what
// the lenient reading let pass (xbmhost/refusals/xbm_text.h's LenientFinds).
// Every byte inside a comment that the module refuses is read as '?'. When
// the array was taken whatever its name, the image is named anew: the
// macro of the #define that named it and the array's name are replaced by
// plain ones (LenientFinds::renames), padded with spaces when shorter, so
// that nothing in the old name (a '{', a "#define") can change how the
// module reads the text. Lines stay as they were, and offsets but for the
// bytes after a name that grew.
#ifndef XBMHOST_MENDED_TEXT_H
#define XBMHOST_MENDED_TEXT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "xbmhost/refusals/comment_bytes.h"
#include "xbmhost/refusals/xbm_text.h"

class MendedText {
  public:
    // scan: the lenient reading of the file.
    explicit MendedText(const XbmTextScan &scan);

    // The next bytes of the file, mended onto out.
    void pass(const unsigned char *bytes, size_t size, std::string &out);

  private:
    std::vector<TextEdit> edits_;
    size_t nextEdit_ = 0;
    uint64_t offset_ = 0;
    CommentState comments_ = CommentState::Code;
};

#endif
