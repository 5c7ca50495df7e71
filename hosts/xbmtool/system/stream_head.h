// SPDX-License-Identifier: MIT
// A stream whose first bytes have been read, to tell its format, given back
// in front of the rest: readers then see the stream whole without
// repositioning it, which a pipe cannot do.
#ifndef XBMTOOL_STREAM_HEAD_H
#define XBMTOOL_STREAM_HEAD_H

#include <cstddef>
#include <cstdio>

// The most bytes that can be given back.
constexpr size_t kStreamHeadLimit = 16;

// Reads up to size bytes from fd into head, fewer only at the end of the
// input; returns the count, or -1 on a read error (errno set).
long readStreamHead(int fd, unsigned char *head, size_t size);

// A read-only stream that yields head[0, length), the bytes last read from
// fd, and then what fd yields, each read taking what the descriptor has, as
// a pipe's reader must; closing the stream closes fd (where the system
// needs a thread to feed the stream, once that thread sees the close). Null
// on failure (no memory, or length over the limit), and fd is then left open.
// Linux's is posix/linux_rejoined_stream.cpp; on POSIX calls alone and on
// Windows it is system/rejoined_stream.cpp, over system/feed_thread.h.
FILE *rejoinStream(const unsigned char *head, size_t length, int fd);

#endif
