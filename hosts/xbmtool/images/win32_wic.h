// SPDX-License-Identifier: MIT
// The Windows Imaging Component as the PNG reader and writer use it: COM
// started on the calling thread for as long as a session lives, the imaging
// factory, references released on every path, and an HRESULT in words.
#ifndef XBMTOOL_WIN32_WIC_H
#define XBMTOOL_WIN32_WIC_H

#include <wincodec.h>
#include <windows.h>

#include <string>

// A COM interface pointer released when it goes.
template <typename Interface> class ComRef {
  public:
    ComRef() = default;
    ~ComRef()
    {
        reset();
    }
    ComRef(const ComRef &) = delete;
    ComRef &operator=(const ComRef &) = delete;

    Interface *get() const
    {
        return pointer_;
    }
    Interface *operator->() const
    {
        return pointer_;
    }
    // For a call that hands out a reference: the old one is released.
    Interface **put()
    {
        reset();
        return &pointer_;
    }
    void reset()
    {
        if (pointer_ != nullptr)
            pointer_->Release();
        pointer_ = nullptr;
    }

  private:
    Interface *pointer_ = nullptr;
};

class WicSession {
  public:
    WicSession() = default;
    ~WicSession();
    WicSession(const WicSession &) = delete;
    WicSession &operator=(const WicSession &) = delete;

    // Starts COM on this thread (unless it runs already, in either model)
    // and makes the factory. False with words set when it cannot.
    bool start(std::string &words);

    IWICImagingFactory *factory() const
    {
        return factory_.get();
    }

  private:
    bool comStarted_ = false;
    ComRef<IWICImagingFactory> factory_;
};

// "STEP: what the HRESULT means (HRESULT 0x88982F60)".
std::string wicWords(const char *step, HRESULT result);

#endif
