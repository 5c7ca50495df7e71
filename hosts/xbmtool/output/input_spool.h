// SPDX-License-Identifier: MIT
// IN as the commands take it: a path, or "-" for standard input.
//
// The module opens its input by path, more than once, and repositions in
// it. A regular file is given to it as it is; standard input and any stream
// that cannot be repositioned (a pipe, a FIFO, a terminal, a process
// substitution) is first copied to a temporary file under $TMPDIR, which the
// module then opens by the name the system gives its descriptor
// (system/descriptor_path.h), the file itself unlinked at once; where there
// is no such name, by the file's own, removed when the run is done with it
// or interrupted. The copy stops, and the input is refused, once it passes
// what the module's 32-bit file positions reach.
#ifndef XBMTOOL_INPUT_SPOOL_H
#define XBMTOOL_INPUT_SPOOL_H

#include <cstdint>
#include <functional>
#include <string>

#include "xbmhost/refusals/failure.h"
#include "output/temp_output.h"
#include "xbmhost/system/descriptor.h"

// IN's name in failures: "standard input" for "-", else the operand.
std::string inputName(const std::string &operand);

// The bytes that a regular IN holds from where it will be read; -1 for a
// stream, whose length is known only once it ends.
int64_t inputByteSize(const std::string &operand);

// What one stat of an input file showed, for every check that needs it.
struct InputLook {
    bool seen = false;         // the stat succeeded
    bool folder = false;       // and found a folder
    int64_t regularBytes = -1; // or a regular file of this many bytes
};

// A stat of path.
InputLook lookAtInput(const std::string &path);

// Refuses a folder, and a regular file longer than XBM reading can reach,
// before the module is given it. name is the file's name in failures.
bool checkXbmInputFile(const InputLook &look, const std::string &name, Failure &failure);

// Turns each piece of a file's bytes, in order, into what its copy holds.
using CopyFilter = std::function<void(const unsigned char *bytes, size_t size, std::string &out)>;

class XbmInput {
  public:
    XbmInput() = default;
    XbmInput(const XbmInput &) = delete;
    XbmInput &operator=(const XbmInput &) = delete;

    // Opens IN, copying it first when it is a stream; a FIFO's open waits
    // for its writer.
    bool open(const std::string &operand, Failure &failure);
    // Opens a copy of the file at path made as a stream's copy is, its
    // bytes passed through filter; name is the file's name in failures.
    bool openCopy(const std::string &path, const std::string &name, const CopyFilter &filter,
                  Failure &failure);
    // What the module is to open.
    const std::string &path() const
    {
        return path_;
    }
    const std::string &name() const
    {
        return name_;
    }
    // What path() is, as the open found it or the copy made it.
    const InputLook &look() const
    {
        return look_;
    }

  private:
    bool spool(int from, Failure &failure, const CopyFilter *filter = nullptr);

    std::string path_;
    std::string name_;
    InputLook look_;
    std::string scratchPath_;
    Descriptor scratchFolder_;
    TempEntry spoolEntry_;
    Descriptor spool_;
};

#endif
