# SPDX-License-Identifier: MIT
# Windows x86-64, built by MinGW-w64 with POSIX threads (Debian's mingw-w64)
# and run under Wine: cmake --preset windows
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(XBM_CROSS_TRIPLE x86_64-w64-mingw32)
set(XBM_CROSS_SYSROOT /usr/${XBM_CROSS_TRIPLE})

set(CMAKE_C_COMPILER ${XBM_CROSS_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${XBM_CROSS_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${XBM_CROSS_TRIPLE}-windres)

list(APPEND CMAKE_FIND_ROOT_PATH ${XBM_CROSS_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Wine keeps its own Windows in a prefix: the one WINEPREFIX names at
# configure time, or one inside the build folder, made at the first run;
# never ~/.wine by chance. No debugging chatter.
if(DEFINED ENV{WINEPREFIX})
  set(XBM_WINE_PREFIX $ENV{WINEPREFIX})
else()
  set(XBM_WINE_PREFIX ${CMAKE_BINARY_DIR}/wineprefix)
endif()
# cmake/wine_run.sh runs a program again when Wine ended it before it started,
# and counts those runs in wine-retries.log of the build folder.
set(CMAKE_CROSSCOMPILING_EMULATOR env WINEPREFIX=${XBM_WINE_PREFIX} WINEDEBUG=-all
  XBM_WINE_RETRY_LOG=${CMAKE_BINARY_DIR}/wine-retries.log ${CMAKE_CURRENT_LIST_DIR}/wine_run.sh)
