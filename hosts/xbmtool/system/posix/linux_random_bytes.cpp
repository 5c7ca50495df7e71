// SPDX-License-Identifier: MIT
#include "system/random_bytes.h"

#include <sys/random.h>
#include <sys/types.h>

// Takes the bytes in one call that does not wait; a short count is failure.
bool fillRandomBytes(unsigned char *bytes, size_t size)
{
    return size <= 256 && getrandom(bytes, size, GRND_NONBLOCK) == static_cast<ssize_t>(size);
}
