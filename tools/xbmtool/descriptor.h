// An open file descriptor that is closed when its owner goes.
#ifndef XBMTOOL_DESCRIPTOR_H
#define XBMTOOL_DESCRIPTOR_H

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

#endif
