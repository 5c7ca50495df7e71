// SPDX-License-Identifier: MIT
// An open file descriptor that is closed when its owner goes, and the
// system calls on descriptors that the tool retries after a signal. The
// owner and writeAll are the same on every system (system/descriptor.cpp);
// the calls are one file per kind of system: posix/descriptor.cpp and
// win32/descriptor.cpp.
#ifndef XBMHOST_DESCRIPTOR_H
#define XBMHOST_DESCRIPTOR_H

#include <sys/types.h>

#include <cstddef>

// The standard descriptors, numbered alike on every system.
constexpr int kStandardInput = 0;
constexpr int kStandardOutput = 1;

class Descriptor {
  public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor();
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    int get() const
    {
        return fd_;
    }
    bool valid() const
    {
        return fd_ >= 0;
    }
    // Gives the descriptor up without closing it.
    int release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // Closes the descriptor held, if any, and holds fd instead.
    void reset(int fd = -1);
    // Closes the descriptor, reporting close's own failure (false, errno set).
    bool close();

  private:
    int fd_ = -1;
};

// close(2); false with errno set on failure.
bool closeDescriptor(int fd);

// open(2), again while a signal interrupts it.
int openRetrying(const char *path, int flags, mode_t mode = 0);

// read(2), again while a signal interrupts it.
ssize_t readRetrying(int fd, void *buffer, size_t size);

// One write(2) of up to size bytes, again while a signal interrupts it:
// the count written, or -1 with errno set.
ssize_t writeSome(int fd, const unsigned char *bytes, size_t size);

// Writes all size bytes, again after a signal or a short write; false with
// errno set when a write fails (EIO for one that wrote nothing and gave no
// error).
bool writeAll(int fd, const unsigned char *bytes, size_t size);

#endif
