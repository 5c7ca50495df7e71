// SPDX-License-Identifier: MIT
// PNG input through the Windows Imaging Component, with the libpng reader's
// pixels: the size comes from IHDR (png_header.h), so that the tool's
// checks run before the decoder, which decodes the whole image when it is
// given the file; the samples then come at the depth they are stored at,
// never converted through gamma, and have the libpng reader's luminances
// (sample_rows.h).
//
// The decoder hands out 16-bit images in 16bppGray, 48bppRGB or 64bppRGBA
// (with tRNS or alpha), which are read as they come: a conversion to
// 32bppRGBA would drop their low bytes, and Wine's converter makes no
// 64bppRGBA at all. Every image of up to 8 bits is converted to 32bppRGBA,
// which widens 1, 2 and 4-bit grey as libpng does and gives palettes their
// tRNS alphas. A decoder that left a tRNS colour key out of its pixel
// format has the key applied here.
#include <wincodec.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <vector>

#include "common/xbm_status.h"
#include "images/grey_source.h"
#include "xbmhost/picture/image_limits.h"
#include "xbmhost/picture/luminance.h"
#include "images/png_header.h"
#include "images/sample_rows.h"
#include "images/win32_wic.h"

namespace {

// The most deflate can expand: a 258-byte match coded in two bits.
constexpr uint64_t kDeflateMaxRatio = 1032;
// What the decoder and the converter hold whatever the size.
constexpr uint64_t kDecoderState = 1024 * 1024;
// The most bytes a pixel takes in the layouts read: 64bppRGBA.
constexpr size_t kWidestPixel = 8;

// The decoder's formats that carry no alpha, in which a tRNS key may have
// been left out.
bool lacksAlpha(const GUID &format)
{
    for (const GUID *plain :
         {&GUID_WICPixelFormatBlackWhite, &GUID_WICPixelFormat2bppGray, &GUID_WICPixelFormat4bppGray,
          &GUID_WICPixelFormat8bppGray, &GUID_WICPixelFormat16bppGray, &GUID_WICPixelFormat24bppBGR,
          &GUID_WICPixelFormat24bppRGB, &GUID_WICPixelFormat48bppRGB}) {
        if (IsEqualGUID(format, *plain))
            return true;
    }
    return false;
}

// The layout of a 16-bit format read as it comes; false for any other.
bool wideLayout(const GUID &format, SampleLayout &layout)
{
    layout.bytesPerSample = 2;
    if (IsEqualGUID(format, GUID_WICPixelFormat16bppGray))
        layout.channels = 1;
    else if (IsEqualGUID(format, GUID_WICPixelFormat48bppRGB))
        layout.channels = 3;
    else if (IsEqualGUID(format, GUID_WICPixelFormat64bppRGBA))
        layout.channels = 4;
    else
        return false;
    return true;
}

class WicPngSource : public GreySource {
  public:
    WicPngSource(const std::string &name, std::vector<uint8_t> &&bytes, const PngHeader &header,
                 const ToneRule &tone)
        : GreySource(tone), name_(name), bytes_(std::move(bytes)), header_(header)
    {
        width_ = header.width;
        height_ = header.height;
    }

    uint64_t leastBytesToHold() const override
    {
        // Both sides below 2^31 and at most 64 bits a pixel: the raw
        // samples may take up to 2^65 bytes, more than any file holds.
        const uint64_t pixels = static_cast<uint64_t>(width_) * static_cast<uint64_t>(height_);
        const uint64_t bitsPerPixel = static_cast<uint64_t>(header_.bitDepth) * header_.channels;
        if (pixels / 8 > UINT64_MAX / bitsPerPixel - 1)
            return UINT64_MAX;
        const uint64_t rawBytes = pixels / 8 * bitsPerPixel + pixels % 8 * bitsPerPixel / 8;
        return rawBytes / kDeflateMaxRatio + (rawBytes % kDeflateMaxRatio != 0 ? 1 : 0);
    }

    uint64_t mostBytesHeld() const override
    {
        // The file, the decoder's whole image at its own depth, and a run of
        // converted samples.
        return bytes_.size() + nativeRowBytes() * static_cast<uint64_t>(height_) + kDecoderState +
               sizeof samples_ + tonesBytesHeld();
    }

    bool start(Failure &failure) override
    {
        std::string words;
        if (!session_.start(words)) {
            failure = Failure{name_, words, FLT_ERR_OPEN};
            return false;
        }
        IWICImagingFactory *factory = session_.factory();
        if (bytes_.size() > MAXDWORD)
            return fail(failure, "the file is larger than the Windows Imaging Component reads from memory");
        HRESULT result = factory->CreateStream(stream_.put());
        if (SUCCEEDED(result))
            result = stream_->InitializeFromMemory(bytes_.data(), static_cast<DWORD>(bytes_.size()));
        if (SUCCEEDED(result))
            result = factory->CreateDecoder(GUID_ContainerFormatPng, nullptr, decoder_.put());
        if (SUCCEEDED(result))
            result = decoder_->Initialize(stream_.get(), WICDecodeMetadataCacheOnDemand);
        if (SUCCEEDED(result))
            result = decoder_->GetFrame(0, frame_.put());
        if (FAILED(result))
            return fail(failure, wicWords("the Windows PNG decoder refuses it", result));

        UINT width = 0;
        UINT height = 0;
        GUID format{};
        result = frame_->GetSize(&width, &height);
        if (SUCCEEDED(result))
            result = frame_->GetPixelFormat(&format);
        if (FAILED(result))
            return fail(failure, wicWords("the decoder gives no size or pixel format", result));
        if (width != header_.width || height != header_.height)
            return fail(failure, "the decoder gives another size than IHDR's");

        if (header_.bitDepth == 16 && wideLayout(format, layout_)) {
            pixels_ = frame_.get();
        } else {
            layout_ = SampleLayout{4, 1};
            result = factory->CreateFormatConverter(converter_.put());
            if (SUCCEEDED(result))
                result =
                    converter_->Initialize(frame_.get(), GUID_WICPixelFormat32bppRGBA,
                                           WICBitmapDitherTypeNone, nullptr, 0.0, WICBitmapPaletteTypeCustom);
            if (FAILED(result))
                return fail(failure, wicWords("its pixels cannot be converted to 32bppRGBA", result));
            pixels_ = converter_.get();
        }
        hasKey_ = lacksAlpha(format) && colourKeyFor(header_, layout_.bytesPerSample * 8, key_);

        startTones(kCompositeWhite);
        return true;
    }

  private:
    uint64_t bitsPerPixel() const
    {
        return static_cast<uint64_t>(header_.bitDepth) * static_cast<uint64_t>(header_.channels);
    }

    uint64_t nativeRowBytes() const
    {
        return (static_cast<uint64_t>(width_) * bitsPerPixel() + 7) / 8;
    }

    // A row is copied out a run of pixels at a time.
    bool readLuminance(Failure &failure) override
    {
        const UINT pixelBytes = static_cast<UINT>(layout_.channels * layout_.bytesPerSample);
        for (int64_t first = 0; first < width_; first += static_cast<int64_t>(kToneRun)) {
            const int64_t count = std::min<int64_t>(width_ - first, kToneRun);
            const WICRect rect{static_cast<INT>(first), static_cast<INT>(nextRow_), static_cast<INT>(count), 1};
            const UINT stride = static_cast<UINT>(count) * pixelBytes;
            const HRESULT result = pixels_->CopyPixels(&rect, stride, stride, samples_);
            if (FAILED(result))
                return fail(failure, wicWords(("row " + std::to_string(nextRow_ + 1) + " cannot be decoded").c_str(),
                                              result));
            luminanceRow(samples_, layout_, count, hasKey_ ? &key_ : nullptr, run_);
            addRun(run_, static_cast<size_t>(count));
        }
        ++nextRow_;
        return true;
    }

    bool fail(Failure &failure, const std::string &words)
    {
        failure = Failure{name_, "not a readable PNG image: " + words, FLT_ERR_BAD_CONTENT};
        return false;
    }

    std::string name_;
    std::vector<uint8_t> bytes_;
    PngHeader header_;
    WicSession session_;
    ComRef<IWICStream> stream_;
    ComRef<IWICBitmapDecoder> decoder_;
    ComRef<IWICBitmapFrameDecode> frame_;
    ComRef<IWICFormatConverter> converter_;
    IWICBitmapSource *pixels_ = nullptr; // frame_ or converter_
    SampleLayout layout_;
    bool hasKey_ = false;
    ColourKey key_;
    uint8_t samples_[kToneRun * kWidestPixel] = {}; // a run's
    int64_t nextRow_ = 0;
};

// The whole stream, which the decoder is given from memory.
bool readWhole(FILE *file, std::vector<uint8_t> &bytes)
{
    uint8_t block[65536];
    size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0)
        bytes.insert(bytes.end(), block, block + got);
    return !std::ferror(file);
}

} // namespace

std::unique_ptr<ImageSource> openPngSource(const std::string &name, FILE *file, const ToneRule &tone,
                                           Failure &failure)
{
    std::vector<uint8_t> bytes;
    const bool read = readWhole(file, bytes);
    const int error = errno;
    std::fclose(file);
    if (!read) {
        failure = systemFailure(name, "cannot read", error, FLT_ERR_READ);
        return nullptr;
    }
    PngHeader header;
    std::string problem;
    if (!readPngHeader(bytes.data(), bytes.size(), header, problem)) {
        failure = Failure{name, "not a readable PNG image: " + problem, FLT_ERR_BAD_CONTENT};
        return nullptr;
    }
    return std::make_unique<WicPngSource>(name, std::move(bytes), header, tone);
}
