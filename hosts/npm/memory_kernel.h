// SPDX-License-Identifier: MIT
// The host kernel of the WebAssembly reactor: the eight services over
// memory. One file can be read, the bytes a JavaScript caller copied in;
// every file opened for writing goes to one output buffer that grows as it
// is written. The module cannot tell it from a kernel on real files.
#ifndef WASM_MEMORY_KERNEL_H
#define WASM_MEMORY_KERNEL_H

#include <stdint.h>

#include "host/host_kernel.h"

namespace wasmkernel {

// The path under which the input is opened for reading.
constexpr const char kInputPath[] = "input.xbm";

// Frees the input and the output, then reserves size bytes of input for
// the caller to fill; null when memory is short. The input is empty until
// this is called.
uint8_t *reserveInput(uint32_t size);
const uint8_t *input();
uint32_t inputSize();

// Empties the output, keeping room for at least reserve bytes so that a
// writer of known size does not copy it as it grows; false when that much
// memory cannot be had.
bool resetOutput(uint32_t reserve);
// Makes the output exactly size bytes, contents undefined, for a caller
// that fills it itself; null when memory is short.
uint8_t *sizeOutput(uint32_t size);
const uint8_t *output();
uint32_t outputSize();
// Puts count bytes into the output at offset at (at most its size), the
// bytes after it moved along; false when memory is short or the output
// would pass 2^31 - 1 bytes, the output then unchanged.
bool insertOutput(uint32_t at, const uint8_t *bytes, uint32_t count);

// Frees the input and the output.
void release();

// The two entries the last hostCreatePalette was given (4 bytes each), or
// null when none was made.
const uint8_t *lastPalette();

} // namespace wasmkernel

#endif
