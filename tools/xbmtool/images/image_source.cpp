// SPDX-License-Identifier: MIT
#include "images/image_source.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/xbm_status.h"
#include "output/input_spool.h"
#include "system/descriptor.h"
#include "system/files.h"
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

} // namespace

std::unique_ptr<ImageSource> openImageSource(const std::string &operand, Failure &failure)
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
        return openPngSource(name, whole, failure);
    if (got >= 2 && magic[0] == 'P' && (magic[1] == '1' || magic[1] == '4'))
        return openPbmSource(name, whole, failure);
    std::fclose(whole);
    failure = Failure{name, "not a PBM (P1 or P4) or PNG image", FLT_ERR_NOT_THIS_FORMAT};
    return nullptr;
}
