// SPDX-License-Identifier: MIT
// rand_s: the system's generator (RtlGenRandom), through the C runtime.
#define _CRT_RAND_S
#include <stdlib.h>

#include "system/random_bytes.h"

bool fillRandomBytes(unsigned char *bytes, size_t size)
{
    if (size > 256)
        return false;
    for (size_t i = 0; i < size; ++i) {
        unsigned int value = 0;
        if (rand_s(&value) != 0)
            return false;
        bytes[i] = static_cast<unsigned char>(value);
    }
    return true;
}
