/* SPDX-License-Identifier: MIT */
#include "common/processor_features.h"

#if defined(__x86_64__) || defined(__i386__)
#if defined(__has_include)
#if __has_include(<sys/platform/x86.h>)
// glibc 2.33 and later: the features its start-up found, without a CPUID.
#include <sys/platform/x86.h>
#define XBM_FEATURES_FROM_LIBC 1
#endif
#endif
#endif

#if defined(XBM_FEATURES_FROM_LIBC)

bool xbmProcessorHasSsse3(void)
{
    return CPU_FEATURE_ACTIVE(SSSE3);
}

bool xbmProcessorHasAvx2(void)
{
    return CPU_FEATURE_ACTIVE(AVX2);
}

#elif defined(__x86_64__) || defined(__i386__)

// Elsewhere the compiler's run-time support asks the processor, once, when
// the module is loaded.
bool xbmProcessorHasSsse3(void)
{
    return __builtin_cpu_supports("ssse3");
}

bool xbmProcessorHasAvx2(void)
{
    return __builtin_cpu_supports("avx2");
}

#else

bool xbmProcessorHasSsse3(void)
{
    return 0;
}

bool xbmProcessorHasAvx2(void)
{
    return 0;
}

#endif
