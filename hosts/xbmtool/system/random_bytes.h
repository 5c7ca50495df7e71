// SPDX-License-Identifier: MIT
// The system's random bytes, for names that no other run should pick.
#ifndef XBMTOOL_RANDOM_BYTES_H
#define XBMTOOL_RANDOM_BYTES_H

#include <cstddef>

// Fills bytes[0, size), size at most 256; false when the system has none to
// give (on Linux, before its pool is ready: the call does not wait). One file
// per kind of system: posix/linux_random_bytes.cpp (getrandom), and
// posix/random_bytes.cpp (getentropy).
bool fillRandomBytes(unsigned char *bytes, size_t size);

#endif
