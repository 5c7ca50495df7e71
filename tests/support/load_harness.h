// SPDX-License-Identifier: MIT
// A load request wired to a callback that records every row it receives,
// for tests on any host kernel.
#ifndef LOAD_HARNESS_H
#define LOAD_HARNESS_H

#include <stdint.h>

#include <functional>
#include <vector>

#include "common/xbm_header.h"
#include "common/xbm_status.h"
#include "entry/flt_entry.h"

namespace loadtest {

// One RowCallback call, as the host saw it.
struct RowCall {
    uintptr_t userData;
    BitmapDescriptor *descriptor;
    const uint8_t *rowPointer;
    std::vector<uint8_t> row; // the row's bytes when the call was made
    int32_t flags;
    int32_t rowIndex;
    int32_t sixth;
    uintptr_t hostValue;
};

struct LoadHarness {
    BitmapDescriptor descriptor{};
    LoadRequest request{};
    std::vector<RowCall> calls;
    // The callback of this row returns failStatus instead of success.
    int32_t failAtRow = -1;
    int32_t failStatus = 0;
    // Runs inside the callback, after recording: lets a test play a host
    // that changes the descriptor while rows arrive.
    std::function<void(BitmapDescriptor &, int32_t rowIndex)> onRow;

    LoadHarness(const char *path, int32_t width, int32_t height)
    {
        descriptor.width = width;
        descriptor.height = height;
        request.path = path;
        request.descriptor = &descriptor;
        request.rowCallback = &LoadHarness::receive;
        request.userData = reinterpret_cast<uintptr_t>(this);
        request.hostValue = 0x5EED0001u;
    }
    LoadHarness(const LoadHarness &) = delete;
    LoadHarness &operator=(const LoadHarness &) = delete;

    int32_t run()
    {
        const int32_t rowBytes = xbmRowBytes(descriptor.width);
        recordBytes = rowBytes > 0 ? rowBytes : 0;
        return fltLoad(&request);
    }

    std::vector<std::vector<uint8_t>> rows() const
    {
        std::vector<std::vector<uint8_t>> out;
        for (const RowCall &call : calls)
            out.push_back(call.row);
        return out;
    }

    std::vector<int32_t> flags() const
    {
        std::vector<int32_t> out;
        for (const RowCall &call : calls)
            out.push_back(call.flags);
        return out;
    }

  private:
    int32_t recordBytes = 0;

    static int32_t receive(uintptr_t userData, BitmapDescriptor *descriptor, const uint8_t *row,
                           int32_t flags, int32_t rowIndex, int32_t sixth, uintptr_t hostValue)
    {
        auto *self = reinterpret_cast<LoadHarness *>(userData);
        self->calls.push_back(RowCall{userData, descriptor, row,
                                      std::vector<uint8_t>(row, row + self->recordBytes), flags, rowIndex,
                                      sixth, hostValue});
        if (self->onRow)
            self->onRow(*descriptor, rowIndex);
        return rowIndex == self->failAtRow ? self->failStatus : FLT_SUCCESS;
    }
};

} // namespace loadtest

#endif
