// A stream whose first bytes have been read, to tell its format, given back
// in front of the rest: readers then see the stream whole without
// repositioning it, which a pipe cannot do.
#ifndef XBMTOOL_STREAM_HEAD_H
#define XBMTOOL_STREAM_HEAD_H

#include <cstddef>
#include <cstdio>

// The most bytes that can be given back.
constexpr size_t kStreamHeadLimit = 16;

// A read-only stream that yields head[0, length) and then what rest yields;
// closing it closes rest. Null on failure (no memory, or length over the
// limit), and rest is then left open.
FILE *rejoinStream(const unsigned char *head, size_t length, FILE *rest);

#endif
