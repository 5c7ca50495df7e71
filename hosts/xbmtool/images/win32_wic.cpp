// SPDX-License-Identifier: MIT
#include "images/win32_wic.h"

#include <cstdio>

namespace {

// Starts COM and the imaging factory for a session, takes them down in the reverse order, and puts
// an HRESULT into words. start() reports its failures through wicWords(), which looks in kMeanings
// first and asks the system's message table only for a code that is not listed there. comStarted_
// ties start() to the destructor: it records whether a CoUninitialize is owed.
struct Meaning {
    HRESULT result;
    const char *words;
};

// The codec's own codes, for which the system's message table often has no
// text.
const Meaning kMeanings[] = {
    {WINCODEC_ERR_UNKNOWNIMAGEFORMAT, "the data is not an image it decodes"},
    {WINCODEC_ERR_BADIMAGE, "the image data is damaged"},
    {WINCODEC_ERR_BADHEADER, "the header is damaged"},
    {WINCODEC_ERR_BADSTREAMDATA, "the compressed data is damaged"},
    {WINCODEC_ERR_FRAMEMISSING, "there is no image in it"},
    {WINCODEC_ERR_STREAMREAD, "the data ends too early"},
    {WINCODEC_ERR_STREAMWRITE, "the output cannot be written"},
    {WINCODEC_ERR_COMPONENTNOTFOUND, "the system has no PNG codec"},
    {WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT, "the pixel format is not supported"},
    {WINCODEC_ERR_UNSUPPORTEDOPERATION, "the conversion is not supported"},
    {WINCODEC_ERR_IMAGESIZEOUTOFRANGE, "the image is too large for the codec"},
    {WINCODEC_ERR_VALUEOUTOFRANGE, "a value is out of range"},
    {REGDB_E_CLASSNOTREG, "the Windows Imaging Component is not installed"},
    {E_OUTOFMEMORY, "not enough memory"},
};

} // namespace

WicSession::~WicSession()
{
    // The factory goes before COM does.
    factory_.reset();
    // Each CoInitializeEx that succeeds must be matched by one CoUninitialize on the same thread,
    // so a session has to end on the thread that started it. After RPC_E_CHANGED_MODE nothing was
    // counted, and a call here would undo a start made elsewhere.
    if (comStarted_)
        CoUninitialize();
}

bool WicSession::start(std::string &words)
{
    const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    // S_FALSE also counts one start; RPC_E_CHANGED_MODE means COM already
    // runs on this thread in the other model, which serves as well.
    comStarted_ = SUCCEEDED(com);
    if (FAILED(com) && com != RPC_E_CHANGED_MODE) {
        words = wicWords("COM cannot be started for the Windows Imaging Component", com);
        return false;
    }
    const HRESULT made = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                          IID_IWICImagingFactory, reinterpret_cast<void **>(factory_.put()));
    if (FAILED(made)) {
        words = wicWords("the Windows Imaging Component, needed for PNG images, cannot be started", made);
        return false;
    }
    return true;
}

std::string wicWords(const char *step, HRESULT result)
{
    std::string meaning;
    for (const Meaning &m : kMeanings) {
        if (m.result == result)
            meaning = m.words;
    }
    if (meaning.empty()) {
        char text[256] = "";
        const DWORD length =
            FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                           static_cast<DWORD>(result), 0, text, sizeof text, nullptr);
        // FormatMessageA returns the length without the terminator, and 0 when it finds no text,
        // which leaves meaning empty for the fallback below.
        meaning.assign(text, length);
        // The system's text ends in a full stop and CR LF.
        while (!meaning.empty() && (meaning.back() == '\n' || meaning.back() == '\r' ||
                                    meaning.back() == ' ' || meaning.back() == '.'))
            meaning.pop_back();
        if (meaning.empty())
            meaning = "an error without text";
    }
    // Twelve characters, eight hex digits and the closing bracket make 21, which fit in 32 with
    // the terminator.
    char code[32];
    std::snprintf(code, sizeof code, " (HRESULT 0x%08lX)", static_cast<unsigned long>(result));
    return std::string(step) + ": " + meaning + code;
}
