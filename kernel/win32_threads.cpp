// SPDX-License-Identifier: MIT
// Per-thread values and the tables' lock on Windows: two TLS slots, taken
// when the library is loaded, and an SRWLOCK. MinGW's thread_local would
// need libgcc's emulated TLS and with it libwinpthread; these need kernel32
// only.
//
// Each slot holds its value itself, not a pointer to it, so that nothing
// is allocated per thread and nothing is left to free when a thread ends.
#include <windows.h>

#include "kernel/system_threads.h"

namespace {

DWORD bufferSizeSlot = TLS_OUT_OF_INDEXES;
DWORD failureSlot = TLS_OUT_OF_INDEXES;

// Constant-initialised: nothing runs before the first call, and no guard.
SRWLOCK tablesLock = SRWLOCK_INIT;

uintptr_t slotValue(DWORD slot)
{
    return reinterpret_cast<uintptr_t>(TlsGetValue(slot));
}

void setSlotValue(DWORD slot, uintptr_t value)
{
    TlsSetValue(slot, reinterpret_cast<void *>(value));
}

} // namespace

namespace kernel {

uint32_t threadBufferSize()
{
    return static_cast<uint32_t>(slotValue(bufferSizeSlot));
}

void setThreadBufferSize(uint32_t size)
{
    setSlotValue(bufferSizeSlot, size);
}

// A failure is kept as error * 2 + 1, no failure as 0: errno values are
// small and positive, so this fits a 32-bit slot too.
WriteFailure threadWriteFailure()
{
    const uintptr_t value = slotValue(failureSlot);
    if ((value & 1) == 0)
        return WriteFailure{false, 0};
    return WriteFailure{true, static_cast<int32_t>(value >> 1)};
}

void setThreadWriteFailure(WriteFailure failure)
{
    const uintptr_t error = static_cast<uint32_t>(failure.error) & 0x3fffffffu;
    setSlotValue(failureSlot, failure.failed ? error << 1 | 1 : 0);
}

void lockTables()
{
    AcquireSRWLockExclusive(&tablesLock);
}

void unlockTables()
{
    ReleaseSRWLockExclusive(&tablesLock);
}

} // namespace kernel

namespace {

void freeSlot(DWORD &slot)
{
    if (slot != TLS_OUT_OF_INDEXES)
        TlsFree(slot);
    slot = TLS_OUT_OF_INDEXES;
}

void freeSlots()
{
    freeSlot(bufferSizeSlot);
    freeSlot(failureSlot);
}

} // namespace

// Without its slots the library cannot keep a thread's failures apart from
// another's: it refuses to load rather than lose them.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    (void)instance;
    if (reason == DLL_PROCESS_ATTACH) {
        bufferSizeSlot = TlsAlloc();
        failureSlot = TlsAlloc();
        if (bufferSizeSlot == TLS_OUT_OF_INDEXES || failureSlot == TLS_OUT_OF_INDEXES) {
            freeSlots();
            return FALSE;
        }
    } else if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
        // Freed only when unloaded by FreeLibrary: at process exit other
        // libraries' threads may still be running.
        freeSlots();
    }
    return TRUE;
}
