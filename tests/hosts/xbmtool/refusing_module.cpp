// SPDX-License-Identifier: MIT
// A stand-in for the filter module that refuses every file with
// FLT_ERR_BAD_CONTENT, whatever the file holds: at fltInfo, or, built with
// XBMTOOL_REFUSE_AT_LOAD, at fltLoad after fltInfo reported 8 x 1 pixels.
// xbmtool must then keep the status table's words: nothing in a sound file
// explains the failure.
#include "common/xbm_status.h"
#include "entry/flt_entry.h"

extern "C" int32_t fltInfo(InfoRequest *request)
{
#ifdef XBMTOOL_REFUSE_AT_LOAD
    FileInfo *info = request->fileInfo;
    info->formatCode = 110;
    info->width = 8;
    info->height = 1;
    info->bitsPerPixel = 1;
    info->uncompressedSize = 4;
    return FLT_SUCCESS;
#else
    (void)request;
    return FLT_ERR_BAD_CONTENT;
#endif
}

extern "C" int32_t fltLoad(LoadRequest *)
{
    return FLT_ERR_BAD_CONTENT;
}

extern "C" int32_t fltSave(SaveRequest *)
{
    return FLT_ERR_WRITE;
}
