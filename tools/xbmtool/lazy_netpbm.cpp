// libnetpbm, opened on first use: every libnetpbm function the tool calls
// is defined here with libnetpbm's own prototype (its headers hold each
// definition to its declaration) and forwards to the library's. libnetpbm
// reports through its own calls only, so when it cannot be loaded the first
// call, pm_init, prints why and ends the run; PBM input is opened before any
// output exists, so nothing is left behind.
#include <netpbm/pbm.h>

#include "lazy_library.h"

#ifndef XBMTOOL_NETPBM_SONAME
#define XBMTOOL_NETPBM_SONAME "libnetpbm.so.11"
#endif

namespace {

constinit LazyLibrary libnetpbm(XBMTOOL_NETPBM_SONAME, "to read PBM images");

} // namespace

extern "C" {

void pm_init(const char *const progname, unsigned int const flags)
{
    static const auto real = XBMTOOL_LAZY_FUNCTION(libnetpbm, pm_init);
    real(progname, flags);
}

void pm_setusererrormsgfn(pm_usererrormsgfn *fn)
{
    static const auto real = XBMTOOL_LAZY_FUNCTION(libnetpbm, pm_setusererrormsgfn);
    real(fn);
}

void pm_setusermessagefn(pm_usermessagefn *fn)
{
    static const auto real = XBMTOOL_LAZY_FUNCTION(libnetpbm, pm_setusermessagefn);
    real(fn);
}

void pm_setjmpbuf(jmp_buf *const jmpbufP)
{
    static const auto real = XBMTOOL_LAZY_FUNCTION(libnetpbm, pm_setjmpbuf);
    real(jmpbufP);
}

void pm_setjmpbufsave(jmp_buf *const jmpbufP, jmp_buf **const oldJmpbufPP)
{
    static const auto real = XBMTOOL_LAZY_FUNCTION(libnetpbm, pm_setjmpbufsave);
    real(jmpbufP, oldJmpbufPP);
}

void pbm_readpbminit(FILE *const file, int *const colsP, int *const rowsP, int *const formatP)
{
    static const auto real = XBMTOOL_LAZY_FUNCTION(libnetpbm, pbm_readpbminit);
    real(file, colsP, rowsP, formatP);
}

void pbm_readpbmrow_packed(FILE *const file, unsigned char *const packedBits, int const cols,
                           int const format)
{
    static const auto real = XBMTOOL_LAZY_FUNCTION(libnetpbm, pbm_readpbmrow_packed);
    real(file, packedBits, cols, format);
}

} // extern "C"
