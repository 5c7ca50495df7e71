// SPDX-License-Identifier: MIT
// Finding the independent programs and libraries the module is checked
// against, and what to do when one is missing: skip the test with the name of
// the Debian package that provides it, or fail when XBM_REQUIRE_PEERS=1
// (as in CI), so that a run can never pass by skipping.
#ifndef INTEROP_PEERS_H
#define INTEROP_PEERS_H

#include <string>
#include <vector>

namespace interop {

bool peersRequired();

// The first of the names found as an executable on PATH, or "" if none is.
std::string findProgram(const std::vector<std::string> &names);

std::string missingPeerMessage(const std::string &peer, const std::string &package);

} // namespace interop

// For use in a test body: ends the test unless the peer is present.
#define INTEROP_NEED_PEER(present, peer, package)                                                            \
    do {                                                                                                     \
        if (!(present)) {                                                                                    \
            if (::interop::peersRequired())                                                                  \
                FAIL() << ::interop::missingPeerMessage(peer, package)                                       \
                       << " (XBM_REQUIRE_PEERS=1 makes this a failure)";                                     \
            else                                                                                             \
                GTEST_SKIP() << ::interop::missingPeerMessage(peer, package);                                \
        }                                                                                                    \
    } while (0)


// The same for a peer library linked into this program. A cross build runs
// under an emulator, and this machine has the peer libraries for its own
// processor only: there the test skips with that reason, whatever
// XBM_REQUIRE_PEERS says.
#if defined(XBM_CROSS_TARGET)
#define INTEROP_NEED_PEER_LIBRARY(present, peer, package)                                                    \
    do {                                                                                                     \
        if (!(present))                                                                                      \
            GTEST_SKIP() << peer << " is installed for the build machine's processor only, and this is a "   \
                         << "build for " XBM_CROSS_TARGET "; the native build runs this test";               \
    } while (0)
#else
#define INTEROP_NEED_PEER_LIBRARY(present, peer, package) INTEROP_NEED_PEER(present, peer, package)
#endif

#endif
