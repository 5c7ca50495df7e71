// SPDX-License-Identifier: MIT
#include "output/temp_output.h"

#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "common/xbm_status.h"
#include "output/signal_cleanup.h"
#include "system/entries.h"
#include "system/folders.h"
#include "system/random_bytes.h"

namespace {

// Keeps a temporary file or folder on disk tied to the lifetime of an object, and lets the process
// work inside such a folder for a while. An entry is made under a random name and noted in the
// interrupt handler's table while interrupts are held; the slot number it gets there marks
// ownership. Removing the entry or handing it on frees that slot, so the destructor then has
// nothing left to do.
constexpr int kAttempts = 100;

std::string freshName()
{
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char random[6] = {};
    if (!fillRandomBytes(random, sizeof random)) {
        // Only uniqueness matters, and O_EXCL guards it: a clock will do.
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        uint64_t mixed = static_cast<uint64_t>(now.tv_nsec) ^ static_cast<uint64_t>(getpid());
        for (unsigned char &byte : random) {
            byte = static_cast<unsigned char>(mixed);
            mixed = mixed * 6364136223846793005ull + 1442695040888963407ull;
            byte ^= static_cast<unsigned char>(mixed >> 56);
        }
    }
    std::string name = ".xbmtool-";
    // The terminating null is left out of the count, so the index runs from 0 to 61: a byte of 200
    // gives 200 % 62 = 14, the letter O.
    for (const unsigned char byte : random)
        name += kLetters[byte % (sizeof kLetters - 1)];
    return name;
}

} // namespace

TempEntry::~TempEntry()
{
    remove();
}

bool TempEntry::note(int folderFd, const std::string &name, bool isFolder, int &error)
{
    slot_ = noteTemporary(folderFd, name.c_str(), isFolder);
    // On failure slot_ stays negative, so remove() will not touch the entry; a caller that has
    // already made it must delete it itself.
    if (slot_ < 0) {
        error = ENAMETOOLONG;
        return false;
    }
    folderFd_ = folderFd;
    name_ = name;
    isFolder_ = isFolder;
    return true;
}

bool TempEntry::makeFile(int folderFd, Descriptor &file, int &error)
{
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const std::string name = freshName();
        // Held, so that no interrupt comes between making and noting.
        InterruptsHeld held;
        const int fd = createFileAt(folderFd, name.c_str());
        // Moving on to the next attempt ends the hold, so a pending interrupt can get in between
        // tries.
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0) {
            error = errno;
            return false;
        }
        if (!note(folderFd, name, false, error)) {
            removeAt(folderFd, name.c_str(), false);
            // Takes ownership of the raw descriptor so that it is closed on return; the caller's
            // file is left unchanged.
            Descriptor made(fd);
            return false;
        }
        file.reset(fd);
        return true;
    }
    error = EEXIST;
    return false;
}

bool TempEntry::makeFolder(int folderFd, int &error)
{
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const std::string name = freshName();
        InterruptsHeld held;
        if (!createFolderAt(folderFd, name.c_str())) {
            if (errno == EEXIST)
                continue;
            error = errno;
            return false;
        }
        if (!note(folderFd, name, true, error)) {
            removeAt(folderFd, name.c_str(), true);
            return false;
        }
        return true;
    }
    error = EEXIST;
    return false;
}

bool TempEntry::expectFile(int folderFd, const std::string &name, int &error)
{
    InterruptsHeld held;
    // Nothing is created here: the name is noted before the writer makes the file, so a later
    // removal may find none.
    return note(folderFd, name, false, error);
}

void TempEntry::remove()
{
    if (slot_ < 0)
        return;
    // Removed before it is forgotten, so an interrupt in between still finds the entry noted.
    removeAt(folderFd_, name_.c_str(), isFolder_);
    handOn();
}

void TempEntry::handOn()
{
    forgetTemporary(slot_);
    slot_ = -1;
}

WorkingFolder::~WorkingFolder()
{
    if (!previous_.valid())
        return;
    // Carrying on elsewhere would put the output in the wrong place.
    if (!enterFolder(previous_.get()))
        std::abort();
}

bool WorkingFolder::enter(int folderFd, const std::string &name, Failure &failure)
{
    // The way back: where the system allows, it needs no right to read the
    // folder, only to be in it.
    Descriptor previous(openFolder("."));
    if (!previous.valid() || !enterFolder(folderFd)) {
        failure = systemFailure(name, "cannot enter a temporary folder", errno, FLT_ERR_OPEN);
        return false;
    }
    // Set only once the folder has been entered, so the destructor goes back only after a
    // successful move.
    previous_.reset(previous.release());
    return true;
}
