// SPDX-License-Identifier: MIT
// libnetpbm, opened on first use: every libnetpbm function the tool calls
// is defined here with libnetpbm's own prototype (its headers hold each
// definition to its declaration) and forwards to the library's.
//
// libnetpbm reports a failure by handing its message to the user's error
// function and jumping to the buffer set with pm_setjmpbuf (or exiting when
// none is set). The PBM, PGM and PPM readers ask libnetpbmMissing() first;
// should a call that reads come all the same while the library cannot be
// loaded, the same happens here, with the message saying why.
#include <netpbm/ppm.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include "images/image_libraries.h"
#include "images/lazy_library.h"

#ifndef XBMTOOL_NETPBM_SONAME
#define XBMTOOL_NETPBM_SONAME "libnetpbm.so.11"
#endif

namespace {

constinit LazyLibrary libnetpbm(XBMTOOL_NETPBM_SONAME, "to read PBM, PGM and PPM images");

// What the tool has set, kept only while the library is missing.
pm_usererrormsgfn *errorMessageFunction = nullptr;
jmp_buf *jumpBuffer = nullptr;

[[noreturn]] void failAsNetpbmWould()
{
    if (errorMessageFunction != nullptr)
        errorMessageFunction(libnetpbm.failure());
    else
        std::fprintf(stderr, "xbmtool: %s\n", libnetpbm.failure());
    if (jumpBuffer != nullptr)
        std::longjmp(*jumpBuffer, 1);
    std::exit(1);
}

} // namespace

const char *libnetpbmMissing()
{
    return libnetpbm.available() ? nullptr : libnetpbm.failure();
}

extern "C" {

void pm_init(const char *const progname, unsigned int const flags)
{
    if (!libnetpbm.available())
        return;
    static const auto real = XBMTOOL_LAZY_FUNCTION(libnetpbm, pm_init);
    real(progname, flags);
}

void pm_setusererrormsgfn(pm_usererrormsgfn *fn)
{
    if (!libnetpbm.available()) {
        errorMessageFunction = fn;
        return;
    }
    static const auto real = XBMTOOL_LAZY_FUNCTION(libnetpbm, pm_setusererrormsgfn);
    real(fn);
}

void pm_setusermessagefn(pm_usermessagefn *fn)
{
    if (!libnetpbm.available())
        return;
    static const auto real = XBMTOOL_LAZY_FUNCTION(libnetpbm, pm_setusermessagefn);
    real(fn);
}

void pm_setjmpbuf(jmp_buf *const jmpbufP)
{
    if (!libnetpbm.available()) {
        jumpBuffer = jmpbufP;
        return;
    }
    static const auto real = XBMTOOL_LAZY_FUNCTION(libnetpbm, pm_setjmpbuf);
    real(jmpbufP);
}

void pm_setjmpbufsave(jmp_buf *const jmpbufP, jmp_buf **const oldJmpbufPP)
{
    if (!libnetpbm.available()) {
        *oldJmpbufPP = jumpBuffer;
        jumpBuffer = jmpbufP;
        return;
    }
    static const auto real = XBMTOOL_LAZY_FUNCTION(libnetpbm, pm_setjmpbufsave);
    real(jmpbufP, oldJmpbufPP);
}

void pbm_readpbminit(FILE *const file, int *const colsP, int *const rowsP, int *const formatP)
{
    if (!libnetpbm.available())
        failAsNetpbmWould();
    static const auto real = XBMTOOL_LAZY_FUNCTION(libnetpbm, pbm_readpbminit);
    real(file, colsP, rowsP, formatP);
}

void pbm_readpbmrow_packed(FILE *const file, unsigned char *const packedBits, int const cols,
                           int const format)
{
    if (!libnetpbm.available())
        failAsNetpbmWould();
    static const auto real = XBMTOOL_LAZY_FUNCTION(libnetpbm, pbm_readpbmrow_packed);
    real(file, packedBits, cols, format);
}

void ppm_readppminit(FILE *const fileP, int *const colsP, int *const rowsP, pixval *const maxvalP,
                     int *const formatP)
{
    if (!libnetpbm.available())
        failAsNetpbmWould();
    static const auto real = XBMTOOL_LAZY_FUNCTION(libnetpbm, ppm_readppminit);
    real(fileP, colsP, rowsP, maxvalP, formatP);
}

void ppm_readppmrow(FILE *const fileP, pixel *const pixelrow, int const cols, pixval const maxval,
                    int const format)
{
    if (!libnetpbm.available())
        failAsNetpbmWould();
    static const auto real = XBMTOOL_LAZY_FUNCTION(libnetpbm, ppm_readppmrow);
    real(fileP, pixelrow, cols, maxval, format);
}

} // extern "C"
