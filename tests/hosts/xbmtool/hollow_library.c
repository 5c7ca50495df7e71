/* SPDX-License-Identifier: MIT */
/* A library that loads but has none of the functions xbmtool calls: the
   stand-in for a libpng or libnetpbm of another ABI. */
int xbmtoolHollowLibrary(void);

int xbmtoolHollowLibrary(void)
{
    return 0;
}
