// SPDX-License-Identifier: MIT
// Calls into libnetpbm, which reports errors by calling pm_error: that
// exits the process unless a jump buffer is set. Every call goes through
// netpbmGuarded, which sets one; no C++ object with a destructor may live
// in a frame that it jumps over.
#ifndef XBMTOOL_NETPBM_CALLS_H
#define XBMTOOL_NETPBM_CALLS_H

#include <string>

#include "xbmhost/refusals/failure.h"

// pm_init, and libnetpbm's messages kept for the failure line; once.
void initialiseNetpbm();

// Runs call(context) with a jump buffer set; false when libnetpbm failed.
bool netpbmGuarded(void (*call)(void *), void *context);

// The failure of a guarded call that failed: "not a readable KIND image: "
// and libnetpbm's last message, or, when an allocation failed, not enough
// memory (FLT_ERR_ROW_MEMORY).
Failure netpbmFailure(const std::string &name, const char *kind);

#endif
