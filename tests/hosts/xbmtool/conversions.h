// SPDX-License-Identifier: MIT
// decode and encode set up alike, for the tests of where their output goes
// and where their input comes from: IN holds kTenByThree in the command's
// input format, and each knows the bytes it writes.
#ifndef XBMTOOL_TESTS_CONVERSIONS_H
#define XBMTOOL_TESTS_CONVERSIONS_H

#include <ostream>
#include <string>

#include "fixtures.h"

struct Conversion {
    const char *command; // "decode" or "encode"
    const char *in;      // IN's file name
    std::string inBytes;
    const char *out; // OUT's usual file name
    bool encodes;

    // The bytes written for an image named after imageFile, as the module
    // names it: each byte other than a letter, digit or underscore becomes
    // an underscore. decode writes the same whatever the name.
    std::string outBytes(const std::string &imageFile) const
    {
        if (!encodes)
            return kTenByThreeP4;
        std::string name = imageFile;
        for (char &c : name) {
            if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
                c = '_';
        }
        return savedTenByThree(name);
    }
};

inline const Conversion kDecode{"decode", "in.xbm", kTenByThree, "out.pbm", false};
inline const Conversion kEncode{"encode", "in.pbm", kTenByThreeP4, "out.xbm", true};

inline std::string conversionLabel(const Conversion &c)
{
    return c.encodes ? "Encode" : "Decode";
}

inline void PrintTo(const Conversion &c, std::ostream *os)
{
    *os << conversionLabel(c);
}

#endif
