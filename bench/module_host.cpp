// SPDX-License-Identifier: MIT
#include "module_host.h"

#include <stdexcept>
#include <vector>

#include "common/xbm_status.h"
#include "host/host_kernel.h"
#include "host/host_records.h"
#include "inputs.h"
#include "kernel/host_write_buffering.h"
#include "xbmhost/module/row_loading.h"
#include "xbmhost/module/row_saving.h"
#include "xbmhost/picture/image_limits.h"

namespace bench {
namespace {

// Each row into one buffer, folded there.
class ChecksumReceiver : public RowReceiver {
  public:
    // Members are initialised in declaration order, so rowBytes_ must stay declared above row_,
    // whose size is taken from it.
    explicit ChecksumReceiver(int32_t width)
        : rowBytes_(static_cast<int32_t>(packedRowBytes(width))), row_(static_cast<size_t>(rowBytes_))
    {
    }

    // Every index gets the same buffer, so a row has to be folded in rowDone before the next one
    // is written over it.
    uint8_t *rowPlace(int32_t) override
    {
        return row_.data();
    }

    // The index is ignored: foldRow depends on order, so rows arriving in another order show up as
    // a different checksum.
    bool rowDone(int32_t, Failure &) override
    {
        checksum_ = foldRow(checksum_, row_.data(), rowBytes_);
        ++rows_;
        return true;
    }

    int32_t rows() const
    {
        return rows_;
    }
    uint64_t checksum() const
    {
        return checksum_;
    }

  private:
    int32_t rowBytes_;
    std::vector<uint8_t> row_;
    int32_t rows_ = 0;
    uint64_t checksum_ = 0;
};

// The running state of one loadXbmBare call, reached by foldBareRow through the request's
// userData.
struct BareLoad {
    int32_t rowBytes = 0;
    int32_t rows = 0;
    uint64_t checksum = 0;
};

// Folds straight from the module's row without a copy, taking the length from load->rowBytes
// rather than from the arguments. Row order is not checked here; the caller gets only the count
// and the checksum.
int32_t foldBareRow(uintptr_t userData, BitmapDescriptor *, const uint8_t *row, int32_t, int32_t, int32_t,
                    uintptr_t)
{
    auto *load = reinterpret_cast<BareLoad *>(userData);
    load->checksum = foldRow(load->checksum, row, load->rowBytes);
    ++load->rows;
    return FLT_SUCCESS;
}

// Adapts a RowSource function to the RowSupplier interface that saveRows takes its rows from.
class SourceSupplier : public RowSupplier {
  public:
    explicit SourceSupplier(const RowSource &source) : source_(source) {}

    bool fillRow(int32_t index, uint8_t *row, Failure &) override
    {
        source_(index, row);
        return true;
    }

  private:
    // Held by reference, so the function must outlive the supplier; in saveXbm it is the caller's
    // argument and does.
    const RowSource &source_;
};

} // namespace

FilterModule::FilterModule(const std::string &path)
{
    Failure failure;
    if (!library_.open(path, failure))
        throw std::runtime_error(failure.file + ": " + failure.words);
}

// fltInfo's own answer, unchecked: describeOpenXbm would stat every file for
// its length, a system call more in each small file's timing and count.
InfoOutcome infoXbm(const FilterModule &module, const std::string &path)
{
    InfoOutcome outcome;
    const int32_t handle = hostOpen(path.c_str(), HOST_OPEN_READ_FLAGS, HOST_OPEN_READ_MODE);
    if (handle < 0) {
        outcome.status = FLT_ERR_OPEN;
        return outcome;
    }
    FileInfo info{};
    InfoRequest request{};
    request.fileHandle = handle;
    request.fileInfo = &info;
    outcome.status = module.entries().info(&request);
    // Closed whatever fltInfo answered, so a refused file does not leak its handle over a long
    // run.
    hostClose(handle);
    outcome.width = info.width;
    outcome.height = info.height;
    return outcome;
}

LoadOutcome loadXbm(const FilterModule &module, const std::string &path, int32_t width, int32_t height)
{
    ChecksumReceiver receiver(width);
    const auto loaded = loadRows(module.entries(), path.c_str(), path, width, height, receiver);
    LoadOutcome outcome;
    outcome.status = loaded.status;
    outcome.rows = receiver.rows();
    outcome.checksum = receiver.checksum();
    // A refusal by the module itself shows only in status; problem stays empty then.
    if (loaded.hostFailed)
        outcome.problem = loaded.failure.words;
    return outcome;
}

LoadOutcome loadXbmBare(const FilterModule &module, const std::string &path, int32_t width, int32_t height)
{
    BitmapDescriptor descriptor{};
    descriptor.width = width;
    descriptor.height = height;
    BareLoad load;
    load.rowBytes = static_cast<int32_t>(packedRowBytes(width));
    LoadRequest request{};
    request.path = path.c_str();
    request.descriptor = &descriptor;
    request.rowCallback = foldBareRow;
    // The pointer travels as an integer and foldBareRow casts it back; load stays on this stack
    // frame until the entry returns.
    request.userData = reinterpret_cast<uintptr_t>(&load);
    LoadOutcome outcome;
    outcome.status = module.entries().load(&request);
    outcome.rows = load.rows;
    outcome.checksum = load.checksum;
    return outcome;
}

int32_t saveXbm(const FilterModule &module, const std::string &path, int32_t width, int32_t height,
                const RowSource &source, uint32_t writeBufferBytes)
{
    SourceSupplier supplier(source);
    // Set before saveRows opens the file, and on every call, so a size from an earlier save does
    // not carry over.
    hostBufferWrites(writeBufferBytes);
    const SaveOutcome saved = saveRows(module.entries(), path.c_str(), path, width, height, false, supplier);
    int32_t status = saved.status;
    int32_t error = 0;
    // The call stands first in the condition so that it runs even after a failed save; an earlier
    // error status is kept.
    if (hostTakeWriteFailure(&error) != 0 && status == FLT_SUCCESS)
        status = FLT_ERR_WRITE;
    // With height 8000 and 7999 rows served, a reported success becomes FLT_ERR_WRITE.
    if (status == FLT_SUCCESS && saved.rowsServed != height)
        status = FLT_ERR_WRITE;
    return status;
}

} // namespace bench
