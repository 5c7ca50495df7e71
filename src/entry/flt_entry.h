/* SPDX-License-Identifier: MIT */
/* The module's three exported entry points. C-clean.
 * Each takes one request record that the host owns and returns a status
 * (common/xbm_status.h). */
#ifndef FLT_ENTRY_H
#define FLT_ENTRY_H

#include <stdint.h>

#include "host/host_records.h"

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define FLT_EXPORT __attribute__((visibility("default")))
#else
#define FLT_EXPORT
#endif

/* Describes the XBM image on request->fileHandle into request->fileInfo. */
FLT_EXPORT int32_t fltInfo(InfoRequest *request);
/* Opens request->path and delivers its rows to request->rowCallback. */
FLT_EXPORT int32_t fltLoad(LoadRequest *request);
/* Writes the host image described by request as XBM text to request->path. */
FLT_EXPORT int32_t fltSave(SaveRequest *request);

/* Function types for hosts that look the entry points up with dlsym. */
typedef int32_t (*FltInfoFunction)(InfoRequest *request);
typedef int32_t (*FltLoadFunction)(LoadRequest *request);
typedef int32_t (*FltSaveFunction)(SaveRequest *request);

#ifdef __cplusplus
}
#endif

#endif
