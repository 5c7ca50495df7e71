// SPDX-License-Identifier: MIT
#include "xbmhost/refusals/comment_bytes.h"

// Follows comments with a state machine that needs only the last state and one byte, so text may
// arrive in pieces. insideComment judges the state before the byte: the opening pair counts as
// outside, the closing pair as inside.
CommentState stateAfter(CommentState state, unsigned char byte)
{
    switch (state) {
    case CommentState::Code:
        return byte == '/' ? CommentState::Slash : CommentState::Code;
    case CommentState::Slash:
        return byte == '*' ? CommentState::Block : byte == '/' ? CommentState::Line : CommentState::Code;
    case CommentState::Block:
        return byte == '*' ? CommentState::BlockStar : CommentState::Block;
    case CommentState::BlockStar:
        return byte == '/' ? CommentState::Code : byte == '*' ? CommentState::BlockStar : CommentState::Block;
    case CommentState::Line:
        return byte == '\n' || byte == '\r' ? CommentState::Code : CommentState::Line;
    }
    return CommentState::Code;
}

bool insideComment(CommentState state)
{
    return state == CommentState::Block || state == CommentState::BlockStar || state == CommentState::Line;
}

bool refusedInLine(unsigned char byte)
{
    return (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') || byte > 0x7E;
}
