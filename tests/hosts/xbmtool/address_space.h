// SPDX-License-Identifier: MIT
// Whether a limit of address space (RLIMIT_AS, ulimit -v) means here what
// it means for a user: a sanitizer's runtime reserves terabytes of shadow
// memory up front, so that under any such limit nothing runs at all.
#ifndef XBMTOOL_TESTS_ADDRESS_SPACE_H
#define XBMTOOL_TESTS_ADDRESS_SPACE_H

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define XBMTOOL_TESTS_SHADOW_MEMORY 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define XBMTOOL_TESTS_SHADOW_MEMORY 1
#endif
#endif

// Null where a limit works; else why not, for GTEST_SKIP.
inline const char *addressLimitUnusable()
{
#ifdef XBMTOOL_TESTS_SHADOW_MEMORY
    return "a sanitizer's shadow memory takes more address space than any limit leaves";
#else
    return nullptr;
#endif
}

#endif
