// SPDX-License-Identifier: MIT
// The vector paths the module picks at run time are ones this processor
// runs. On x86 the answer is read here again, straight from CPUID (and, for
// AVX2, from XGETBV: the system must save the 256-bit registers too), so a
// wrong or stale answer from the C library or the compiler's run-time support
// shows; elsewhere the module has no vector path to pick.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <iostream>

#include "common/processor_features.h"
#include "read/run_vectors.h"
#include "write/row_staging.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace {

struct ProcessorAnswer {
    bool ssse3 = false;
    bool avx2 = false;
};

#if defined(__x86_64__) || defined(__i386__)

constexpr unsigned kYmmState = 0x6; // XCR0: SSE and AVX register state saved by the system

ProcessorAnswer askProcessor()
{
    ProcessorAnswer answer;
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0)
        return answer;
    answer.ssse3 = (ecx & bit_SSSE3) != 0;
    if ((ecx & bit_OSXSAVE) == 0 || (ecx & bit_AVX) == 0)
        return answer;
    unsigned xcr0 = 0, xcr0High = 0;
    __asm__ volatile("xgetbv" : "=a"(xcr0), "=d"(xcr0High) : "c"(0));
    if ((xcr0 & kYmmState) != kYmmState || __get_cpuid_max(0, nullptr) < 7)
        return answer;
    __cpuid_count(7, 0, eax, ebx, ecx, edx);
    answer.avx2 = (ebx & bit_AVX2) != 0;
    return answer;
}

TEST(ProcessorFeatures, AnswersAreTheProcessorsOwn)
{
    const ProcessorAnswer processor = askProcessor();
    // A feature the processor lacks must never be reported.
    EXPECT_TRUE(processor.ssse3 || !xbmProcessorHasSsse3()) << "SSSE3 reported, CPUID has none";
    EXPECT_TRUE(processor.avx2 || !xbmProcessorHasAvx2())
        << "AVX2 reported, CPUID or XGETBV says it cannot run";
    // GLIBC_TUNABLES can mask features the C library then keeps from the
    // module; without it, nothing the processor has may be missed.
    const char *tunables = getenv("GLIBC_TUNABLES");
    if (tunables == nullptr || *tunables == '\0') {
        EXPECT_EQ(xbmProcessorHasSsse3(), processor.ssse3);
        EXPECT_EQ(xbmProcessorHasAvx2(), processor.avx2);
    }
    std::cout << "CPUID: SSSE3 " << processor.ssse3 << ", AVX2 " << processor.avx2 << "; module: SSSE3 "
              << xbmProcessorHasSsse3() << ", AVX2 " << xbmProcessorHasAvx2() << "\n";
}

#else

ProcessorAnswer askProcessor()
{
    return ProcessorAnswer{}; // the vector loops are x86 code
}

TEST(ProcessorFeatures, NoneOffTheX86)
{
    EXPECT_FALSE(xbmProcessorHasSsse3());
    EXPECT_FALSE(xbmProcessorHasAvx2());
}

#endif

TEST(ProcessorFeatures, ChosenPathsAreOnesTheProcessorHas)
{
    const ProcessorAnswer processor = askProcessor();
    const XbmStaging staging = xbmQuickestStaging();
    const XbmRunVectors vectors = xbmWidestRunVectors();
    EXPECT_TRUE(processor.ssse3 || staging == XbmStaging::table) << "SSSE3 staging chosen without SSSE3";
    EXPECT_TRUE(processor.avx2 || vectors == XbmRunVectors::narrow) << "AVX2 runs chosen without AVX2";
    // And the module's answers are the ones its choices follow.
    EXPECT_EQ(staging == XbmStaging::ssse3, xbmProcessorHasSsse3());
    EXPECT_EQ(vectors == XbmRunVectors::wide, xbmProcessorHasAvx2());
}

} // namespace
