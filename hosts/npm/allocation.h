// SPDX-License-Identifier: MIT
// The reactor's memory for C++ objects (allocation.cpp).
#ifndef XBMFLT_WASM_ALLOCATION_H
#define XBMFLT_WASM_ALLOCATION_H

namespace wasmalloc {

// At the start of each request: the cushion made again if the last one
// spent it, and memoryRanShort cleared.
void startRequest();

// Whether an allocation found no memory even with the cushion spent: the
// call that trapped did so for want of memory.
bool memoryRanShort();

} // namespace wasmalloc

#endif
