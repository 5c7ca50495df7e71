// SPDX-License-Identifier: MIT
// The tool's own reading of XBM text, rule for rule as the module reads it:
// lines taken 255 bytes at a time from wherever the last one stopped, the
// header's #define lines and array declaration, then the values of every
// row. It reads the file once from its start through a window of memory
// (rereading nothing but the one line a row may start inside), and keeps
// offsets and their places rather than text, so that a failure can be
// placed and explained, and so that the element size, which fltInfo does
// not report, can be learnt.
#ifndef XBMHOST_XBM_TEXT_H
#define XBMHOST_XBM_TEXT_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "xbmhost/refusals/text_place.h"

// Where the reading stopped, and the status the module gives there.
enum class TextStop {
    None,      // read through: FLT_SUCCESS
    ReadError, // the file could not be read: FLT_ERR_READ
    TooFar,    // a position past the host's signed 32 bits: FLT_ERR_SEEK
    EndOfFile, // text was needed: FLT_ERR_BAD_CONTENT
    BadByte,   // a byte outside printable ASCII in a line: FLT_ERR_BAD_CONTENT
    LongRun,   // 255 bytes with neither a line end after text nor a comma: FLT_ERR_BAD_CONTENT
    ArrayType, // an array declared neither short nor char: FLT_ERR_NOT_THIS_FORMAT
    ZeroSize,  // width or height 0 when the array opens: FLT_ERR_NOT_THIS_FORMAT
};

// The last "#define NAME_width" (or _height) before the array.
struct SizeDefine {
    bool seen = false;
    uint64_t offset = 0; // of its "#define"
    TextPlace place;
    int32_t value = 0;
    bool isNumber = false; // the value's text starts with a number
    std::string valueText; // the value's token, at most 32 characters of it
};

// One replacement in the text that --lenient hands the module: length
// bytes at offset become text.
struct TextEdit {
    uint64_t offset = 0;
    size_t length = 0;
    std::string text;
};

// What a lenient reading let pass where the module's rules refuse: the
// reading of netpbm's xbmtopbm, in as far as the module can then be handed
// the text mended (lenient/mended_text.h).
struct LenientFinds {
    // The data array taken whatever its name, when the header holds no
    // array named after its first #define: the first line, after a width
    // and a height are defined, that declares a char or short array ahead
    // of any comment, its size the width and height defined ahead of it.
    // Its name, and where that stands.
    bool arrayRenamed = false;
    std::string arrayName;
    uint64_t arrayNameOffset = 0;
    TextPlace arrayNamePlace;
    // With the array renamed, the image is named anew, so that nothing in
    // the name the file gives can change how the module reads the text:
    // the macro of the first #define and the array's name each replaced by
    // a plain one (kPlainImageName), padded with spaces when shorter. In
    // the file's order.
    std::vector<TextEdit> renames;
    // Bytes outside printable ASCII inside comments, read as '?': the
    // offsets and places of the first kNotedCommentBytes of them, and how
    // many in all.
    std::vector<uint64_t> commentBytes;
    std::vector<TextPlace> commentBytePlaces;
    uint64_t commentByteCount = 0;

    bool any() const
    {
        return arrayRenamed || commentByteCount > 0;
    }
};
constexpr size_t kNotedCommentBytes = 1000;
// The image's name in the mended text; "lenient_x" or "lenient_y" when the
// #define that names the image is a hot spot's, so that libX11 still reads
// it as one.
constexpr char kPlainImageName[] = "lenient";

struct XbmTextScan {
    TextStop stop = TextStop::None;
    int32_t status = 1; // FLT_SUCCESS, or the module's status for stop

    // BadByte: the byte's offset; EndOfFile: the file's size; LongRun: where
    // the 255 bytes begin.
    uint64_t stopOffset = 0;
    TextPlace stopPlace;
    // EndOfFile: the place of the file's last byte.
    TextPlace endPlace;
    uint8_t badByte = 0;
    // LongRun: the first byte of text among the 255 (-1: all blank), and
    // whether line ends came ahead of it (they count as blanks there); the
    // places of that byte and of the last of the 255.
    int64_t runTextOffset = -1;
    TextPlace runTextPlace;
    TextPlace runEndPlace;
    bool runHasLineEnds = false;

    // The header as far as it was read. The image name comes from the first
    // #define whose macro name has an underscore.
    bool named = false;
    std::string name;
    std::string nameDefine; // the #define's whole macro name
    uint64_t nameOffset = 0;
    TextPlace namePlace;
    SizeDefine width;
    SizeDefine height;
    bool arrayDeclared = false;
    uint64_t arrayOffset = 0; // of NAME_bits in the declaration
    TextPlace arrayPlace;
    int elementBits = 0;     // 8 or 16 once the array is declared
    uint64_t dataOffset = 0; // the byte after its '{', once found

    // The rows, when they were read.
    bool inData = false; // the stop came while reading values
    uint64_t valuesRead = 0;
    uint64_t valuesNeeded = 0;

    LenientFinds lenient; // with leniency only
};

// Reads the header of file from its start as fltInfo and fltLoad do (no
// DXF test: see image_signatures.h), then, with rows set and a usable
// header, the values of every row as fltLoad does for the header's width and
// height. Memory stays at one window whatever the file's size. With
// lenient, it reads as well what LenientFinds lists, as the module would
// read the text mended.
XbmTextScan scanXbmText(FILE *file, bool rows, bool lenient = false);

// Both readings of scanXbmText in one pass: the two read the same until
// the module's rules refuse a byte that the lenient reading lets pass, or
// the header ends without its array; there the module's reading is kept
// and the lenient one goes on.
struct XbmTextReadings {
    XbmTextScan plain;
    XbmTextScan lenient;
};
XbmTextReadings scanXbmTextBothWays(FILE *file, bool rows);

// The element size, 8 (char) or 16 (short), of the array the header at
// path declares, decided as the module decides it; 0 when the header
// cannot be read.
int elementBitsOf(const std::string &path);

#endif
