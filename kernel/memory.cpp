// SPDX-License-Identifier: MIT
#include <stdlib.h>

#include "host/host_kernel.h"

extern "C" void *hostAlloc(uint32_t size)
{
    // A zero-byte request still gets a pointer of its own.
    return malloc(size == 0 ? 1 : size);
}

extern "C" void hostFree(void *pointer)
{
    free(pointer);
}
