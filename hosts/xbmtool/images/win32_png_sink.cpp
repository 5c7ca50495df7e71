// SPDX-License-Identifier: MIT
// PNG output through the Windows Imaging Component's PNG encoder, 1-bit
// grey (BlackWhite) as libpng writes it on Linux. The encoder writes into a
// stream in memory, copied to the output once it is complete.
#include <objbase.h>
#include <wincodec.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "common/xbm_status.h"
#include "xbmhost/picture/image_limits.h"
#include "images/row_sink.h"
#include "images/win32_wic.h"

namespace {

// Encodes 1-bit rows as a PNG held in memory and copies it to the output at the end. begin sets up
// the stream, encoder and frame, and must succeed before writeRow, which inverts each row into
// row_ and passes it to the frame. finish commits the frame and encoder and only then writes to
// out_, so a failure before that leaves the output untouched. Each method reports failure through
// its Failure argument.
class WicPngSink : public RowSink {
  public:
    WicPngSink(FILE *stream, const std::string &name) : out_(stream), name_(name) {}

    bool begin(int32_t width, int32_t height, Failure &failure) override
    {
        std::string words;
        if (!session_.start(words)) {
            failure = Failure{name_, words, FLT_ERR_OPEN};
            return false;
        }
        row_.resize(static_cast<size_t>(packedRowBytes(width)));
        // Width 10 takes 2 bytes with 6 bits to spare, giving mask 0xC0; a width that is a
        // multiple of 8 gives 0xFF.
        const int spare = static_cast<int>(static_cast<int64_t>(row_.size()) * 8 - width);
        lastMask_ = static_cast<uint8_t>(0xFF << spare);

        // TRUE makes the stream free its memory block when it is last released, so finish unlocks
        // the block but must not free it.
        HRESULT result = CreateStreamOnHGlobal(nullptr, TRUE, memory_.put());
        // Each step runs only if those before it succeeded, so result keeps the first failure and
        // no interface is used before it exists.
        if (SUCCEEDED(result))
            result = session_.factory()->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder_.put());
        if (SUCCEEDED(result))
            result = encoder_->Initialize(memory_.get(), WICBitmapEncoderNoCache);
        ComRef<IPropertyBag2> options;
        if (SUCCEEDED(result))
            result = encoder_->CreateNewFrame(frame_.put(), options.put());
        if (SUCCEEDED(result))
            result = frame_->Initialize(options.get());
        if (SUCCEEDED(result))
            result = frame_->SetSize(static_cast<UINT>(width), static_cast<UINT>(height));
        WICPixelFormatGUID format = GUID_WICPixelFormatBlackWhite;
        if (SUCCEEDED(result))
            result = frame_->SetPixelFormat(&format);
        if (FAILED(result))
            return fail(failure, wicWords("the PNG encoder cannot be set up", result));
        // The encoder may offer another format instead.
        if (!IsEqualGUID(format, GUID_WICPixelFormatBlackWhite))
            return fail(failure, "the PNG encoder does not write 1-bit grey");
        return true;
    }

    bool writeRow(const uint8_t *row, Failure &failure) override
    {
        // In BlackWhite 0 is black; our rows have 1 for black.
        for (size_t i = 0; i < row_.size(); ++i)
            row_[i] = static_cast<uint8_t>(~row[i]);
        // Inverting turned the clear padding bits into ones; the mask clears them again.
        row_.back() &= lastMask_;
        const UINT bytes = static_cast<UINT>(row_.size());
        const HRESULT result = frame_->WritePixels(1, bytes, bytes, row_.data());
        if (FAILED(result))
            return fail(failure, wicWords("the PNG encoder takes no more rows", result));
        return true;
    }

    bool finish(Failure &failure) override
    {
        // The frame has to be committed before the encoder, whose own commit completes the file.
        HRESULT result = frame_->Commit();
        if (SUCCEEDED(result))
            result = encoder_->Commit();
        // The size is taken from the stream because the memory block under it can be larger than
        // what was written.
        STATSTG facts{};
        if (SUCCEEDED(result))
            result = memory_->Stat(&facts, STATFLAG_NONAME);
        HGLOBAL global = nullptr;
        if (SUCCEEDED(result))
            result = GetHGlobalFromStream(memory_.get(), &global);
        if (FAILED(result))
            return fail(failure, wicWords("the PNG encoder cannot finish", result));
        const size_t size = static_cast<size_t>(facts.cbSize.QuadPart);
        const void *bytes = GlobalLock(global);
        if (bytes == nullptr && size > 0)
            return fail(failure, "the encoded image cannot be reached in memory");
        const bool written = std::fwrite(bytes, 1, size, out_) == size;
        // Saved at once, since GlobalUnlock may change errno before the failure is built; a failed
        // flush happens later and reads errno afresh.
        const int error = errno;
        GlobalUnlock(global);
        if (!written || std::fflush(out_) != 0) {
            failure =
                systemFailure(name_, "cannot write the PNG image", written ? errno : error, FLT_ERR_WRITE);
            return false;
        }
        return true;
    }

  private:
    bool fail(Failure &failure, const std::string &words)
    {
        failure = Failure{name_, "cannot write the PNG image: " + words, FLT_ERR_WRITE};
        return false;
    }

    FILE *out_;
    std::string name_;
    // Members are destroyed in reverse order, so the frame, encoder and stream go before the
    // session whose factory made the encoder.
    WicSession session_;
    ComRef<IStream> memory_;
    ComRef<IWICBitmapEncoder> encoder_;
    ComRef<IWICBitmapFrameEncode> frame_;
    std::vector<uint8_t> row_;
    uint8_t lastMask_ = 0xFF;
};

} // namespace

std::unique_ptr<RowSink> makePngSink(FILE *stream, const std::string &name)
{
    return std::make_unique<WicPngSink>(stream, name);
}
