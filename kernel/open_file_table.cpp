// SPDX-License-Identifier: MIT
#include <stdlib.h>

#include "kernel/open_file.h"

namespace kernel {

// Records change hands here by atomic exchange, so whoever takes one out of a slot is the only one
// left to free it. Static storage starts every slot null, which reads as having no record.
OpenFile *openFiles[kTrackedHandles];

void track(int32_t handle, uint32_t writeCapacity)
{
    const uint32_t index = static_cast<uint32_t>(handle);
    if (index >= kTrackedHandles)
        return;
    // Zeroed memory already means not started, nothing waiting and no buffers; only fields whose
    // empty value isn't zero are set below.
    OpenFile *file = static_cast<OpenFile *>(calloc(1, sizeof(OpenFile)));
    if (file == nullptr)
        return;
    file->windowStart = kNoWindow;
    file->knownEnd = kEndUnknown;
    file->writeCapacity = writeCapacity;
    // A record left by a descriptor closed without hostClose is stale.
    freeRecord(__atomic_exchange_n(&openFiles[index], file, __ATOMIC_ACQ_REL));
}

OpenFile *untrack(int32_t handle)
{
    const uint32_t index = static_cast<uint32_t>(handle);
    if (index >= kTrackedHandles)
        return nullptr;
    return __atomic_exchange_n(&openFiles[index], static_cast<OpenFile *>(nullptr), __ATOMIC_ACQ_REL);
}

// Waiting writes are discarded, not sent, so hostClose flushes first.
void freeRecord(OpenFile *file)
{
    if (file == nullptr)
        return;
    free(file->window);
    free(file->writeBuffer);
    free(file);
}

} // namespace kernel
