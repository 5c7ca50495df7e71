# SPDX-License-Identifier: MIT
# Linux on another processor, built by clang against Debian's cross libraries
# (libc6-dev-ARCH-cross, libstdc++-12-dev-ARCH-cross, binutils-TRIPLE) and
# run under qemu-user. The including toolchain file sets XBM_CROSS_TRIPLE and
# CMAKE_SYSTEM_PROCESSOR.
set(CMAKE_SYSTEM_NAME Linux)
set(XBM_CROSS_SYSROOT /usr/${XBM_CROSS_TRIPLE})

set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET ${XBM_CROSS_TRIPLE})
set(CMAKE_CXX_COMPILER_TARGET ${XBM_CROSS_TRIPLE})
set(CMAKE_ASM_COMPILER_TARGET ${XBM_CROSS_TRIPLE})

# The target's libraries and packages come from its own folder (and from
# prefixes named on the command line, such as a GoogleTest built for it),
# never from the build machine's.
list(APPEND CMAKE_FIND_ROOT_PATH ${XBM_CROSS_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# ctest runs every test program through the emulator, which finds the
# target's dynamic linker and libraries under the sysroot.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${CMAKE_SYSTEM_PROCESSOR};-L;${XBM_CROSS_SYSROOT})
