// SPDX-License-Identifier: MIT
// A recording test host for fltSave: its three callbacks note what each
// received, in which order and with the kernel in which state, and serve the
// prepared copy's rows from a vector.
//
// The callbacks carry no user pointer: they serve the host whose request()
// was made last. One save at a time.
#ifndef SAVE_HOST_H
#define SAVE_HOST_H

#include <stdint.h>

#include <string>
#include <vector>

#include "common/xbm_status.h"
#include "host/host_records.h"

namespace savehost {

struct PrepareCall {
    BitmapDescriptor *source = nullptr;
    BitmapDescriptor **prepared = nullptr;
    BitmapDescriptor *preparedOnEntry = nullptr;
    int32_t bitsPerPixel = 0;
    uintptr_t *hostField16 = nullptr;
    uintptr_t hostField16OnEntry = 0;
    uint8_t **rowBuffer = nullptr;
    uint8_t *rowBufferOnEntry = nullptr;
    int32_t sixth = 0;
    uintptr_t hostField20 = 0;
    uintptr_t hostField24 = 0;
    uint8_t **colours = nullptr;
    uint8_t *coloursOnEntry = nullptr;
    int openCalls = 0; // hostOpen calls made before this one
};

struct GetRowCall {
    BitmapDescriptor *source = nullptr;
    BitmapDescriptor *prepared = nullptr;
    uint8_t *rowBuffer = nullptr;
    int32_t rowIndex = 0;
    int32_t fifth = 0;
    uintptr_t hostField16 = 0;
    uintptr_t hostField20 = 0;
    uintptr_t hostField24 = 0;
    uint8_t *colours = nullptr;
    int openHandles = 0;
};

struct FinishCall {
    BitmapDescriptor *source = nullptr;
    BitmapDescriptor **prepared = nullptr;
    BitmapDescriptor *preparedValue = nullptr;
    uintptr_t *hostField16 = nullptr;
    uint8_t **rowBuffer = nullptr;
    uint8_t *rowBufferValue = nullptr;
    uint8_t **colours = nullptr;
    uint8_t *coloursValue = nullptr;
    int openHandles = 0;
};

// The magic values the request starts with, and the one PrepareCallback
// leaves in host field 16 (the host may change it through its address).
constexpr uintptr_t kHostField16 = 0x1616;
constexpr uintptr_t kHostField16AfterPrepare = 0x6161;
constexpr uintptr_t kHostField20 = 0x2020;
constexpr uintptr_t kHostField24 = 0x2424;

struct SaveHost {
    // What PrepareCallback hands over.
    BitmapDescriptor source{};
    BitmapDescriptor prepared{};
    std::vector<std::vector<uint8_t>> rows; // served by row index
    size_t rowBufferSize = 0;               // 0: the widest row in rows
    std::vector<uint8_t> colours = std::vector<uint8_t>(16, 0xFF);

    int32_t prepareStatus = FLT_SUCCESS;
    bool setPrepared = true;
    bool setRowBuffer = true;
    bool setColours = true;
    int32_t failRowIndex = -1; // GetRowCallback fails for this index
    int32_t failRowStatus = -1000;

    // What the callbacks saw; log holds "prepare", "row N" and "finish" in
    // call order.
    std::vector<std::string> log;
    std::vector<PrepareCall> prepareCalls;
    std::vector<GetRowCall> getRowCalls;
    std::vector<FinishCall> finishCalls;
    std::vector<uint8_t> rowBuffer;

    // A prepared copy of width x height in orientation 0, rows given;
    // source orientation 0.
    SaveHost(int32_t width, int32_t height, std::vector<std::vector<uint8_t>> rowData);

    // A request for path at the given bits per pixel, wired to this host.
    SaveRequest request(const char *path, int32_t bitsPerPixel = 1);
    int32_t save(const char *path, int32_t bitsPerPixel = 1);

    std::vector<int32_t> rowIndices() const;
};

// The address of the request's host field 16, taken without forming a
// pointer to a packed member.
uintptr_t *hostField16Address(SaveRequest *request);

} // namespace savehost

#endif
