// SPDX-License-Identifier: MIT
// The row reader's line, and the AVX2 way through lines that hold nothing
// but the usual values: each line is read with the line reader's calls,
// its end found 32 bytes at a time, and its run of values read in the same
// step, without a return to the row reader between lines.
#ifndef XBM_USUAL_LINES_H
#define XBM_USUAL_LINES_H

#include <stdint.h>

// Where the row reader stands: the line in text (XBM_LINE_BUFFER_SIZE +
// kUsualLookAhead bytes, the tail zeroed once), the file offset the line
// begins at, its NUL, the cursor, and whether the next value needs a new
// line.
struct XbmRowLine {
    char *text;
    int32_t start;
    const char *end;
    const char *at;
    bool needLine;
};

// Called with line->needLine set and *c below rowBytes. Reads lines as
// xbmReadLine does, with the same kernel calls, and each line's run of
// usual values as the row reader would (sixteenBit: "0xNNNN," values), until
// the row is complete or a line holds anything else: it then returns with
// the cursor in that line and needLine clear. Sets
// *commaAfterLast after each run. Returns the line reader's failures.
// Call it only when xbmWidestRunVectors() (read/run_vectors.h) says wide.
int32_t xbmReadUsualLinesWide(int32_t handle, XbmRowLine *line, uint8_t *row, int32_t *c, int32_t rowBytes,
                              bool sixteenBit, bool *commaAfterLast);

#endif
