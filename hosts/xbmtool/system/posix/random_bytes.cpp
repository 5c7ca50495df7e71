// SPDX-License-Identifier: MIT
// getentropy, which POSIX and every BSD, macOS and glibc have; it may wait
// for the system's pool at early boot, where Linux's own call need not.
#include "system/random_bytes.h"

#include <unistd.h>

bool fillRandomBytes(unsigned char *bytes, size_t size)
{
    return size <= 256 && getentropy(bytes, size) == 0;
}
