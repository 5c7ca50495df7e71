// SPDX-License-Identifier: MIT
#include "images/image_source.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/xbm_status.h"
#include "output/input_spool.h"
#include "xbmhost/system/descriptor.h"
#include "xbmhost/system/files.h"
#include "system/stream_head.h"

namespace {

int openOperand(const std::string &operand)
{
    // Standard input gets a descriptor of its own, so that closing the
    // stream leaves it open.
    if (operand == "-")
        return duplicateDescriptor(kStandardInput);
    return openForReading(operand.c_str());
}

// A PBM under a threshold of 0: its black is not below 0% of white either.
class BlankedSource : public ImageSource {
  public:
    explicit BlankedSource(std::unique_ptr<ImageSource> inner) : inner_(std::move(inner))
    {
        width_ = inner_->width();
        height_ = inner_->height();
    }
    uint64_t leastBytesToHold() const override
    {
        return inner_->leastBytesToHold();
    }
    uint64_t mostBytesHeld() const override
    {
        return inner_->mostBytesHeld();
    }
    bool start(Failure &failure) override
    {
        return inner_->start(failure);
    }
    bool readRow(uint8_t *row, Failure &failure) override
    {
        if (!inner_->readRow(row, failure))
            return false;
        std::memset(row, 0, static_cast<size_t>((width_ + 7) / 8));
        return true;
    }

  private:
    std::unique_ptr<ImageSource> inner_;
};

std::unique_ptr<ImageSource> openBilevelSource(const std::string &name, FILE *file, const ToneRule &tone,
                                               Failure &failure)
{
    std::unique_ptr<ImageSource> source = openPbmSource(name, file, failure);
    if (source == nullptr || tone.dither || tone.percent > 0)
        return source;
    return std::make_unique<BlankedSource>(std::move(source));
}

} // namespace

std::unique_ptr<ImageSource> openImageSource(const std::string &operand, const ToneRule &tone,
                                             Failure &failure)
{
    const std::string name = inputName(operand);
    Descriptor in(openOperand(operand));
    FileLook info;
    if (!in.valid() || !lookAtDescriptor(in.get(), info)) {
        failure = systemFailure(name, "cannot open", errno, FLT_ERR_OPEN);
        return nullptr;
    }
    if (info.folder) {
        failure = systemFailure(name, "cannot open", EISDIR, FLT_ERR_OPEN);
        return nullptr;
    }
    // The bytes looked at are given back in front of the rest, rather than
    // rewinding, which a pipe cannot do.
    unsigned char magic[8] = {};
    const long got = readStreamHead(in.get(), magic, sizeof magic);
    if (got < 0) {
        failure = systemFailure(name, "cannot read", errno, FLT_ERR_READ);
        return nullptr;
    }
    FILE *whole = rejoinStream(magic, static_cast<size_t>(got), in.get());
    if (whole == nullptr) {
        failure = Failure{name, "not enough memory to read it", FLT_ERR_ROW_MEMORY};
        return nullptr;
    }
    in.release(); // the stream closes it now

    // Each reader takes the stream over, closing it on every path.
    static const unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (got == sizeof magic && std::memcmp(magic, kPngSignature, sizeof magic) == 0)
        return openPngSource(name, whole, tone, failure);
    const char kind = got >= 2 && magic[0] == 'P' ? static_cast<char>(magic[1]) : '\0';
    if (kind == '1' || kind == '4')
        return openBilevelSource(name, whole, tone, failure);
    if (kind == '2' || kind == '3' || kind == '5' || kind == '6')
        return openPnmSource(name, whole, tone, failure);
    std::fclose(whole);
    failure = Failure{name, "not a PBM, PGM or PPM (P1 to P6) or PNG image", FLT_ERR_NOT_THIS_FORMAT};
    return nullptr;
}
