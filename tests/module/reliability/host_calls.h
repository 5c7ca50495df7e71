// SPDX-License-Identifier: MIT
// A small host for the reliability tests and fuzz targets: drives fltInfo,
// fltLoad and fltSave the way the toolkit does, on whichever host kernel the
// program is linked with, and records every callback.
#ifndef HOST_CALLS_H
#define HOST_CALLS_H

#include <stdint.h>

#include <string>
#include <vector>

#include "host/host_records.h"

namespace hostcalls {

using Row = std::vector<uint8_t>;
using Rows = std::vector<Row>;

// Asked at every callback: whether a planned kernel fault has already been
// reached (memkernel::faultReached). Null: never.
using FaultProbe = bool (*)();

struct InfoResult {
    int32_t status = 0;
    FileInfo info{};
    bool infoUntouched = true; // FileInfo still holds the fill pattern
};

// Opens path for reading with hostOpen, runs fltInfo on the handle and
// closes it. A file that cannot be opened gives status FLT_ERR_OPEN.
InfoResult describe(const std::string &path);

struct LoadResult {
    int32_t status = 0;
    Rows rows;                  // a copy of every row delivered
    std::vector<int32_t> flags; // RowCallback's flags, per row
    std::vector<int32_t> indices;
    int callbacksAfterFault = 0;
    bool badCallbackArguments = false; // wrong descriptor, sixth argument, host value or user data
    BitmapDescriptor descriptor{};
};

// fltLoad of path into a descriptor of width x height. A callback returning
// stopStatus at row stopAt (-1: never) ends the load early.
LoadResult load(const std::string &path, int32_t width, int32_t height, FaultProbe probe = nullptr,
                int32_t stopAt = -1, int32_t stopStatus = 0);

struct SaveImage {
    int32_t width = 0;
    int32_t height = 0;
    int32_t preparedOrientation = 0;
    int32_t sourceOrientation = 0;
    uint8_t colourByte = 255; // byte 10 of the colour block
    int32_t bitsPerPixel = 1;
    Rows rows; // by row index; a missing or short row reads as zero bytes
    int32_t prepareStatus = 1;
    int32_t getRowFailsAt = -1; // position in the call order, -1: never
    int32_t getRowStatus = 0;
};

struct SaveResult {
    int32_t status = 0;
    int prepareCalls = 0;
    int getRowCalls = 0;
    int finishCalls = 0;
    std::vector<int32_t> rowOrder;
    int callbacksAfterFault = 0; // prepare or get-row callbacks once the fault was reached
    bool badCallbackArguments = false;
    bool finishSawPrepared = false; // the pointers prepare set reached FinishCallback
};

// fltSave of image to path with a host that prepares a copy of the image.
SaveResult save(const std::string &path, const SaveImage &image, FaultProbe probe = nullptr);

// The number of rows a save writes and a load of the result must deliver.
int32_t savedRowCount(const SaveImage &image);
// The save's row order: ascending when the source orientation is 0.
std::vector<int32_t> savedRowOrder(const SaveImage &image);

// The rows a load of the saved file delivers: the image's rows in the save's
// order and count, xbmRowBytes(width) bytes each, complemented when the
// colour byte is below 127.
Rows savedRows(const SaveImage &image);

// XBM text for rows (MSB first, xbmRowBytes(width) bytes each) as 8-bit
// values, or 16-bit values when wide, named name.
std::string xbmText(const std::string &name, int32_t width, int32_t height, const Rows &rows,
                    bool wide = false);

} // namespace hostcalls

#endif
