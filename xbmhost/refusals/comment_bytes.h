// SPDX-License-Identifier: MIT
// Where C comments lie in XBM text, followed byte by byte from the file's
// start: "/*" to "*/", and "//" to the line's end. The module knows no
// comments; a lenient reading reads the bytes inside them that the module
// refuses (outside printable ASCII) as '?', which keeps every line, and
// every offset, where it was.
#ifndef XBMHOST_COMMENT_BYTES_H
#define XBMHOST_COMMENT_BYTES_H

#include <cstdint>

enum class CommentState : uint8_t { Code, Slash, Block, BlockStar, Line };

// The state after byte, read in state.
CommentState stateAfter(CommentState state, unsigned char byte);

// Whether a byte read in state lies inside a comment.
bool insideComment(CommentState state);

// Whether the module refuses byte in a line: outside printable ASCII, and
// neither a tab nor a line end.
bool refusedInLine(unsigned char byte);

// What a lenient reading reads for a byte inside a comment that the module
// refuses.
constexpr char kMendedCommentByte = '?';

#endif
