// SPDX-License-Identifier: MIT
// PNG input through the Windows Imaging Component, with the libpng reader's
// pixels: the size comes from IHDR (png_header.h), so that the tool's
// checks run before the decoder, which decodes the whole image when it is
// given the file; the samples then come at the depth they are stored at,
// never converted through gamma, and have the libpng reader's luminances
// (sample_rows.h).
//
// The decoder applies tRNS by rules of its own (it keeps one whose CRC is
// wrong, and leaves out some that libpng keeps), so it is given the file
// without tRNS and the transparency png_header.h says libpng keeps is
// applied here: palette images are read as their indices, through the
// palette and its alphas; grey and RGB images are keyed, any alpha the
// decoder still gives them dropped. Only grey with alpha and RGBA take the
// decoder's alpha, which is their own channel. Image data whose CRC is
// wrong, which the decoder reads, is refused as libpng refuses it.
//
// The decoder hands out 16-bit images in 16bppGray, 48bppRGB or 64bppRGBA,
// which are read as they come: a conversion to 32bppRGBA would drop their
// low bytes, and Wine's converter makes no 64bppRGBA at all. Every other
// image of up to 8 bits is converted to 32bppRGBA, which widens 1, 2 and
// 4-bit grey as libpng does.
#include <wincodec.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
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

// The bits of an indexed format; 0 for any other.
int indexedBits(const GUID &format)
{
    if (IsEqualGUID(format, GUID_WICPixelFormat1bppIndexed))
        return 1;
    if (IsEqualGUID(format, GUID_WICPixelFormat2bppIndexed))
        return 2;
    if (IsEqualGUID(format, GUID_WICPixelFormat4bppIndexed))
        return 4;
    if (IsEqualGUID(format, GUID_WICPixelFormat8bppIndexed))
        return 8;
    return 0;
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

// The file without its tRNS chunks, for the decoder: the transparency libpng
// keeps is applied from the header, and the decoder's own reading of tRNS
// can do worse than keep one libpng drops (Wine's, for an RGB image whose
// tRNS comes before a PLTE, gives 32bppBGRA of rows left at 24 bits). A
// chunk cut short ends the walk; it stays for the decoder to refuse.
void dropTransparency(std::vector<uint8_t> &bytes)
{
    size_t kept = 8; // the signature
    size_t at = 8;
    while (bytes.size() - at >= 12) {
        const uint32_t size = static_cast<uint32_t>(bytes[at]) << 24 |
                              static_cast<uint32_t>(bytes[at + 1]) << 16 |
                              static_cast<uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
        if (size > bytes.size() - at - 12)
            break;
        const size_t chunk = 12 + static_cast<size_t>(size);
        if (std::memcmp(bytes.data() + at + 4, "tRNS", 4) != 0) {
            if (kept != at)
                std::memmove(bytes.data() + kept, bytes.data() + at, chunk);
            kept += chunk;
        }
        at += chunk;
    }
    if (kept != at) {
        std::memmove(bytes.data() + kept, bytes.data() + at, bytes.size() - at);
        bytes.resize(bytes.size() - (at - kept));
    }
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
        // converted samples; a palette image's indices a whole row at a time.
        const uint64_t indexRow = header_.colourType == 3 ? nativeRowBytes() : 0;
        return bytes_.size() + nativeRowBytes() * static_cast<uint64_t>(height_) + kDecoderState +
               sizeof samples_ + indexRow + tonesBytesHeld();
    }

    bool start(Failure &failure) override
    {
        std::string words;
        if (!session_.start(words)) {
            failure = Failure{name_, words, FLT_ERR_OPEN};
            return false;
        }
        // The decoder reads image data whose CRC is wrong; libpng refuses it
        // as it reads the rows, once the tool's size checks have passed.
        std::string problem;
        if (!imageDataCrcsRight(bytes_.data(), bytes_.size(), problem))
            return fail(failure, problem);
        dropTransparency(bytes_);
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

        if (header_.colourType == 3) {
            // Whole rows: the decoder copies no run that starts inside a byte.
            if (indexedBits(format) != header_.bitDepth)
                return fail(failure,
                            "the decoder gives a palette image's pixels in another format than its indices");
            pixels_ = frame_.get();
            preparePalette();
            indices_.resize(static_cast<size_t>(nativeRowBytes()));
            startTones(kCompositeWhite);
            return true;
        }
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
        dropAlpha_ = layout_.channels == 4 && (header_.colourType == 0 || header_.colourType == 2);
        hasKey_ = colourKeyFor(header_, layout_.bytesPerSample * 8, key_);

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

    // Each index's luminance, as the libpng reader works them out: the
    // palette's colour composited on white by its tRNS alpha; an index
    // beyond the palette stays white.
    void preparePalette()
    {
        std::fill_n(indexLuminance_, 256, kCompositeWhite);
        for (int i = 0; i < header_.paletteEntries; ++i) {
            const uint32_t alpha = i < header_.alphaCount ? header_.alphas[i] * 257u : 65535u;
            indexLuminance_[i] =
                compositeLuminance(header_.palette[i][0] * 257u, header_.palette[i][1] * 257u,
                                   header_.palette[i][2] * 257u, alpha);
        }
    }

    bool readIndices(Failure &failure)
    {
        const UINT stride = static_cast<UINT>(indices_.size());
        const WICRect rect{0, static_cast<INT>(nextRow_), static_cast<INT>(width_), 1};
        const HRESULT result = pixels_->CopyPixels(&rect, stride, stride, indices_.data());
        if (FAILED(result))
            return fail(
                failure,
                wicWords(("row " + std::to_string(nextRow_ + 1) + " cannot be decoded").c_str(), result));
        const int depth = header_.bitDepth;
        const uint32_t mask = (1u << depth) - 1;
        for (int64_t first = 0; first < width_; first += static_cast<int64_t>(kToneRun)) {
            const int64_t count = std::min<int64_t>(width_ - first, kToneRun);
            for (int64_t x = 0; x < count; ++x) {
                const uint64_t bit = static_cast<uint64_t>(first + x) * static_cast<uint64_t>(depth);
                const uint32_t index =
                    (indices_[static_cast<size_t>(bit / 8)] >> (8 - depth - bit % 8)) & mask;
                run_[x] = indexLuminance_[index];
            }
            addRun(run_, static_cast<size_t>(count));
        }
        ++nextRow_;
        return true;
    }

    // A row is copied out a run of pixels at a time.
    bool readLuminance(Failure &failure) override
    {
        if (header_.colourType == 3)
            return readIndices(failure);
        const UINT pixelBytes = static_cast<UINT>(layout_.channels * layout_.bytesPerSample);
        for (int64_t first = 0; first < width_; first += static_cast<int64_t>(kToneRun)) {
            const int64_t count = std::min<int64_t>(width_ - first, kToneRun);
            const WICRect rect{static_cast<INT>(first), static_cast<INT>(nextRow_), static_cast<INT>(count), 1};
            const UINT stride = static_cast<UINT>(count) * pixelBytes;
            const HRESULT result = pixels_->CopyPixels(&rect, stride, stride, samples_);
            if (FAILED(result))
                return fail(failure, wicWords(("row " + std::to_string(nextRow_ + 1) + " cannot be decoded").c_str(),
                                              result));
            if (dropAlpha_) {
                const size_t wide = static_cast<size_t>(layout_.bytesPerSample);
                for (int64_t x = 0; x < count; ++x)
                    std::fill_n(samples_ + static_cast<size_t>(x) * pixelBytes + 3 * wide, wide,
                                uint8_t{0xFF});
            }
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
    bool dropAlpha_ = false; // the decoder's own reading of tRNS
    bool hasKey_ = false;
    ColourKey key_;
    uint64_t indexLuminance_[256] = {};
    std::vector<uint8_t> indices_;                  // a palette image's row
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
