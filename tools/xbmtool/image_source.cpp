#include "image_source.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/xbm_status.h"

std::unique_ptr<ImageSource> openImageSource(const std::string &path, Failure &failure)
{
    FILE *file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        failure = Failure{path, std::string("cannot open: ") + std::strerror(errno), FLT_ERR_OPEN};
        return nullptr;
    }
    unsigned char magic[8] = {};
    const size_t got = std::fread(magic, 1, sizeof magic, file);
    std::rewind(file);

    // Each reader takes the stream over, closing it on every path.
    static const unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (got == sizeof magic && std::memcmp(magic, kPngSignature, sizeof magic) == 0)
        return openPngSource(path, file, failure);
    if (got >= 2 && magic[0] == 'P' && (magic[1] == '1' || magic[1] == '4'))
        return openPbmSource(path, file, failure);
    std::fclose(file);
    failure = Failure{path, "not a PBM (P1 or P4) or PNG image", FLT_ERR_NOT_THIS_FORMAT};
    return nullptr;
}
