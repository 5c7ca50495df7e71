/* SPDX-License-Identifier: MIT */
/* Status codes returned by every entry point and internal function.
 *
 * 1 is success; every failure is negative. A status returned by a host
 * callback is passed on unchanged, so hosts may see values outside this
 * table when their own callbacks fail.
 *
 * C-clean: hosts written in C include this header as it is. */
#ifndef XBM_STATUS_H
#define XBM_STATUS_H

#include <stdint.h>

/* One row per status: value, name, what went wrong in plain words. */
#define FLT_STATUS_TABLE(X)                                                              \
    X(1, FLT_SUCCESS, "success")                                                         \
    X(-1, FLT_ERR_ROW_MEMORY, "not enough memory for a row buffer")                      \
    X(-3, FLT_ERR_TEXT_MEMORY, "not enough memory for a text buffer")                    \
    X(-4, FLT_ERR_SEEK, "positioning the file failed")                                   \
    X(-5, FLT_ERR_WRITE, "the file could not be written in full")                        \
    X(-7, FLT_ERR_READ, "reading the file failed")                                       \
    X(-8, FLT_ERR_NO_FILE_NAME, "no file name was given")                                \
    X(-9, FLT_ERR_NOT_THIS_FORMAT, "not an XBM image, or no usable width, height or data array") \
    X(-10, FLT_ERR_OPEN, "the file cannot be opened or created")                         \
    X(-27, FLT_ERR_BITS_PER_PIXEL, "only 1 bit per pixel can be saved")                  \
    X(-34, FLT_ERR_BAD_BUFFER, "the row buffer does not fit the image width")            \
    X(-37, FLT_ERR_BAD_CONTENT, "end of file where text was needed, a character outside printable ASCII, or an over-long line with no comma")

#define FLT_STATUS_ENUM_ENTRY(value, name, message) name = (value),
enum FltStatus { FLT_STATUS_TABLE(FLT_STATUS_ENUM_ENTRY) };
#undef FLT_STATUS_ENUM_ENTRY

/* The status constant's name, e.g. "FLT_ERR_SEEK"; null for a value outside
 * the table (such as a host callback's own status). */
static inline const char *fltStatusName(int32_t status)
{
#define FLT_STATUS_NAME_CASE(value, name, message) \
    case (value):                                  \
        return #name;
    switch (status) {
        FLT_STATUS_TABLE(FLT_STATUS_NAME_CASE)
    default:
        return 0;
    }
#undef FLT_STATUS_NAME_CASE
}

/* What the status means, in plain words; null outside the table. */
static inline const char *fltStatusMessage(int32_t status)
{
#define FLT_STATUS_MESSAGE_CASE(value, name, message) \
    case (value):                                     \
        return (message);
    switch (status) {
        FLT_STATUS_TABLE(FLT_STATUS_MESSAGE_CASE)
    default:
        return 0;
    }
#undef FLT_STATUS_MESSAGE_CASE
}

#endif
