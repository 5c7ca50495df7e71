// SPDX-License-Identifier: MIT
#include "images/netpbm_calls.h"

#include <netpbm/pm.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "common/xbm_status.h"

namespace {

// libnetpbm hands its messages to a plain function with no user pointer, so
// the last one is kept here for the failure line.
char netpbmMessage[256];
// Whether the last guarded call failed for want of memory: libnetpbm says
// so only in words, but its failed allocation leaves errno ENOMEM.
bool netpbmMemoryShort = false;

extern "C" void keepNetpbmMessage(const char *message)
{
    std::snprintf(netpbmMessage, sizeof netpbmMessage, "%s", message);
    const size_t length = std::strlen(netpbmMessage);
    if (length > 0 && netpbmMessage[length - 1] == '\n')
        netpbmMessage[length - 1] = '\0';
}

extern "C" void dropNetpbmMessage(const char *) {}

} // namespace

void initialiseNetpbm()
{
    static bool done = false;
    if (done)
        return;
    pm_init("xbmtool", 0);
    pm_setusererrormsgfn(keepNetpbmMessage);
    pm_setusermessagefn(dropNetpbmMessage);
    done = true;
}

bool netpbmGuarded(void (*call)(void *), void *context)
{
    netpbmMessage[0] = '\0';
    netpbmMemoryShort = false;
    errno = 0;
    jmp_buf jump;
    jmp_buf *previous = nullptr;
    pm_setjmpbufsave(&jump, &previous);
    if (setjmp(jump) != 0) {
        netpbmMemoryShort = errno == ENOMEM;
        pm_setjmpbuf(previous);
        return false;
    }
    call(context);
    pm_setjmpbuf(previous);
    return true;
}

Failure netpbmFailure(const std::string &name, const char *kind)
{
    if (netpbmMemoryShort)
        return Failure{name, std::string("not enough memory to read the ") + kind + " image", FLT_ERR_ROW_MEMORY};
    return Failure{name, std::string("not a readable ") + kind + " image: " + netpbmMessage,
                   FLT_ERR_BAD_CONTENT};
}
