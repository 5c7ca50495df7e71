// SPDX-License-Identifier: MIT
// The module's DLL entry point: it keeps no state, so loading, unloading
// and threads starting or ending need nothing of it.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    (void)instance;
    (void)reason;
    (void)reserved;
    return TRUE;
}
