#include "image_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/xbm_status.h"
#include "input_spool.h"
#include "stream_head.h"

namespace {

FILE *openOperand(const std::string &operand)
{
    if (operand != "-")
        return std::fopen(operand.c_str(), "rbe");
    // A stream of its own, so that closing it leaves standard input open.
    const int fd = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
    FILE *file = fd >= 0 ? fdopen(fd, "rb") : nullptr;
    if (file == nullptr && fd >= 0)
        close(fd);
    return file;
}

} // namespace

std::unique_ptr<ImageSource> openImageSource(const std::string &operand, Failure &failure)
{
    const std::string name = inputName(operand);
    FILE *file = openOperand(operand);
    if (file == nullptr) {
        failure = Failure{name, std::string("cannot open: ") + std::strerror(errno), FLT_ERR_OPEN};
        return nullptr;
    }
    struct stat info {};
    if (fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode)) {
        std::fclose(file);
        failure = Failure{name, std::string("cannot open: ") + std::strerror(EISDIR), FLT_ERR_OPEN};
        return nullptr;
    }
    // The bytes looked at are given back in front of the rest, rather than
    // rewinding, which a pipe cannot do.
    unsigned char magic[8] = {};
    const size_t got = std::fread(magic, 1, sizeof magic, file);
    FILE *whole = rejoinStream(magic, got, file);
    if (whole == nullptr) {
        std::fclose(file);
        failure = Failure{name, "not enough memory to read it", FLT_ERR_ROW_MEMORY};
        return nullptr;
    }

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
