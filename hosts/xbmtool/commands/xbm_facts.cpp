// SPDX-License-Identifier: MIT
#include "commands/xbm_facts.h"

#include <cstring>

#include "common/xbm_status.h"
#include "host/host_kernel.h"
#include "xbmhost/system/files.h"

// Checks a file and opens it through the host kernel, then leaves the questions to the module's
// entries. This form takes the look at the file itself and passes it to the other, which refuses
// unsuitable input before opening anything.
bool describeXbm(const FilterModule &module, const std::string &path, XbmFacts &facts, Failure &failure)
{
    return describeXbm(module, path, lookAtInput(path), facts, failure);
}

bool describeXbm(const FilterModule &module, const std::string &path, const InputLook &look, XbmFacts &facts,
                 Failure &failure)
{
    if (!checkXbmInputFile(look, path, failure))
        return false;
    // Cleared so that an error left by an earlier call is not given as the reason when hostOpen
    // fails without setting one.
    clearSystemError();
    const int32_t handle = hostOpen(path.c_str(), HOST_OPEN_READ_FLAGS, HOST_OPEN_READ_MODE);
    if (handle < 0) {
        const int error = lastSystemError();
        const std::string why = error != 0 ? std::strerror(error) : "the host kernel refused it";
        failure = Failure{path, "cannot open: " + why, FLT_ERR_OPEN};
        return false;
    }
    return describeOpenXbm(module.entries(), handle, path, look.regularBytes, LenientHint::Offer, facts, failure);
}
