/* SPDX-License-Identifier: MIT */
/* The platform choice of how the host kernel library's functions are
 * declared: HOST_KERNEL_API. C-clean; included by host_kernel.h.
 *
 * On Windows the kernel is a DLL: it is built with HOST_KERNEL_EXPORTS and
 * exports them, and hosts that link its import library import them. Code
 * that supplies the services itself (a test kernel), or that is linked
 * with whichever kernel its program brings (the module's own objects),
 * defines HOST_KERNEL_NO_IMPORT and declares them plainly. Elsewhere they
 * are the library's visible symbols. */
#ifndef HOST_PLATFORM_API_H
#define HOST_PLATFORM_API_H

#if defined(_WIN32)
#if defined(HOST_KERNEL_EXPORTS)
#define HOST_KERNEL_API __declspec(dllexport)
#elif defined(HOST_KERNEL_NO_IMPORT)
#define HOST_KERNEL_API
#else
#define HOST_KERNEL_API __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define HOST_KERNEL_API __attribute__((visibility("default")))
#else
#define HOST_KERNEL_API
#endif

#endif
