// SPDX-License-Identifier: MIT
// Where a command's output goes, decided before anything is written.
//
// OUT is first opened as a shell redirection would open it, but without
// truncating it, so that the system's own checks decide whether it may be
// written: its permissions, and the refusal to follow another user's link
// in a sticky folder. "-" is standard output. Then, by what OUT turns out
// to be:
// - missing, or a regular file with one link: the output is made under a
//   temporary name beside the file (through a link, beside the file that
//   the open reached) and renamed onto it only when complete. A replaced
//   file keeps its permission bits, less setuid, setgid and sticky, and,
//   where the tool may, its owner and group.
// - a regular file with several links, or one beside which no temporary
//   entry can be made or onto which nothing may be renamed: the output is
//   made in a temporary file under $TMPDIR, then copied into the file,
//   truncated, so that only that copy can fail.
// - a link to a missing file: the output is made under $TMPDIR, and the
//   file is created through the link only once it is complete.
// - anything else (a character device, a FIFO, a terminal, standard output,
//   or the regular file that standard output is, named as /dev/stdout):
//   the output goes into it as it is.
// OUT that names a folder is refused. Until commit, a failure or an
// interrupt leaves a regular OUT as it was and removes every temporary.
//
// Those rules are decided here (output_target.cpp), once for every system:
// which way OUT is written, when a temporary is made and where, what is
// kept on a failure, and the order of renames and clean-ups. The calls they
// make are the system's (system/output_files.h). On Windows the same rules
// give what copy, move and cmd's redirection do: the system keeps no disk
// file open, so a regular file is only ever replaced by a move when the
// output is complete, keeping its attributes, and never rewritten in place;
// a read-only one is refused; a device is written into.
#ifndef XBMTOOL_OUTPUT_TARGET_H
#define XBMTOOL_OUTPUT_TARGET_H

#include <cstdio>
#include <memory>
#include <string>

#include "xbmhost/refusals/failure.h"
#include "output/temp_output.h"
#include "xbmhost/system/descriptor.h"
#include "system/output_files.h"

class OutputTarget {
  public:
    OutputTarget() = default;
    OutputTarget(const OutputTarget &) = delete;
    OutputTarget &operator=(const OutputTarget &) = delete;
    ~OutputTarget();

    // Opens OUT and chooses the way it is written; a FIFO's open waits for
    // its reader, as a redirection's does.
    bool open(const std::string &out, Failure &failure);
    // OUT, or "standard output", for failures.
    const std::string &name() const
    {
        return name_;
    }
    // OUT's last path component: the name a writer that names its content
    // after its file would use.
    std::string fileName() const;

    // For a writer of a stream (decode): the stream, owned here, to write
    // the whole output to; null on failure.
    FILE *startStream(Failure &failure);
    // For a writer that opens a path itself (fltSave): a private folder,
    // open as the descriptor returned, in which the writer is to make a file
    // named fileName; -1 on failure.
    int startNamedFile(const std::string &fileName, Failure &failure);

    // Puts the finished output in place, in the way chosen.
    bool commit(Failure &failure);

  private:
    enum class Way { Into, Replace, Rewrite, CreateThroughLink };

    bool intoStandardOutput(Failure &failure);
    bool openBeside(Failure &failure);
    bool canRewrite() const;
    bool makeTempBeside(Failure &failure);
    bool makeTempInScratch(Failure &failure);
    bool makeFolderIn(int parentFd, const char *where, Failure &failure);
    bool openScratchFolder(Failure &failure);
    bool openResult(Descriptor &result, Failure &failure) const;
    bool closeStream(Failure &failure);
    bool closeTarget(Failure &failure);
    bool replace(Failure &failure);
    bool rewrite(Failure &failure);
    bool createThroughLink(Failure &failure);
    bool copyInto(int fd, Failure &failure) const;

    std::string out_;
    std::string name_;
    Way way_ = Way::Into;
    Descriptor target_;        // OUT as opened, or standard output's duplicate
    bool existed_ = false;     // OUT is a regular file that the output replaces
    OutFile file_;             // what the system found of it
    Descriptor besideFolder_;  // Replace: the folder of the file to replace
    std::string entryName_;    // and its entry there
    Descriptor scratchFolder_; // $TMPDIR
    std::string scratchPath_;
    bool named_ = false;

    // The output while it is made: a file written through a stream, or a
    // folder in which the writer makes its file. Declared so that each entry
    // goes before the folder it sits in, and that folder's descriptor after.
    TempEntry tempFile_;
    Descriptor tempFd_;
    FILE *stream_ = nullptr;
    std::unique_ptr<char[]> streamBuffer_; // outlives stream_, closed first
    TempEntry privateFolder_;
    Descriptor privateFolderFd_;
    TempEntry namedFile_;
    std::string namedFileName_;
};

#endif
