// SPDX-License-Identifier: MIT
// Which of the instruction sets that the vector loops use the processor
// offers and the system has enabled. The answers come from what the C
// library learnt of the processor when the program started, so asking costs
// a few loads: a CPUID instruction can cost microseconds under a hypervisor,
// and the module keeps no answer of its own between calls.
//
// Written in C: the C library's header for them is C, not C++.
#ifndef XBM_PROCESSOR_FEATURES_H
#define XBM_PROCESSOR_FEATURES_H

#include <stdbool.h>

#ifdef __cplusplus
extern "C" {
#endif

bool xbmProcessorHasSsse3(void);
bool xbmProcessorHasAvx2(void);

#ifdef __cplusplus
}
#endif

#endif
