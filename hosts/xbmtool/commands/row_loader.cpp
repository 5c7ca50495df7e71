// SPDX-License-Identifier: MIT
#include "commands/row_loader.h"

#include <vector>

#include "common/xbm_status.h"
#include "xbmhost/module/row_loading.h"
#include "xbmhost/picture/image_limits.h"
#include "xbmhost/refusals/diagnosis.h"

namespace {

// Each row into one buffer, then on to the sink.
class SinkReceiver : public RowReceiver {
  public:
    // Keeps references to the sink and the name, so both must outlive the receiver. The row buffer
    // is allocated here, before the module runs.
    SinkReceiver(RowSink &sink, const std::string &name, int32_t width)
        : sink_(sink), name_(name), row_(static_cast<size_t>(packedRowBytes(width)))
    {
    }

    // Gives the same buffer for every row, so a row has to go through rowDone before the next is
    // filled.
    uint8_t *rowPlace(int32_t) override { return row_.data(); }

    // Ignores the row number: the sink takes rows in the order of these calls.
    bool rowDone(int32_t, Failure &failure) override
    {
        // Nothing may unwind through the module.
        try {
            return sink_.writeRow(row_.data(), failure);
        } catch (...) {
            failure = Failure{name_, "not enough memory", FLT_ERR_ROW_MEMORY};
            return false;
        }
    }

  private:
    RowSink &sink_;
    const std::string &name_;
    std::vector<uint8_t> row_;
};

} // namespace

bool loadRowsInto(const FilterModule &module, const std::string &path, const std::string &name,
                  const XbmFacts &facts, RowSink &sink, Failure &failure)
{
    if (!sink.begin(facts.width, facts.height, failure))
        return false;
    SinkReceiver receiver(sink, name, facts.width);
    const LoadOutcome loaded = loadRows(module.entries(), path.c_str(), name, facts.width, facts.height, receiver);
    // Tested before the status, so that a failure on the host's side, such as the sink's, keeps
    // its own reason and is not explained as a fault in the file.
    if (loaded.hostFailed) {
        failure = loaded.failure;
        return false;
    }
    if (loaded.status != FLT_SUCCESS) {
        // The diagnosis reads the file the module read.
        failure = explainLoadFailure(path, loaded.status, LenientHint::Offer);
        failure.file = name;
        return false;
    }
    // Reached only when loading succeeded; after a failure the sink is left unfinished.
    return sink.finish(failure);
}
