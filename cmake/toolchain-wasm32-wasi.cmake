# SPDX-License-Identifier: MIT
# WebAssembly: clang --target=wasm32-wasi against Debian's WASI C library
# (wasi-libc) and wasm32 C++ library (libc++-14-dev-wasm32,
# libc++abi-14-dev-wasm32), with its compiler runtime
# (libclang-rt-14-dev-wasm32); node runs the programs (cmake --preset wasm32).
set(CMAKE_SYSTEM_NAME WASI)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
# Platform/WASI.cmake beside this file.
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})

set(XBM_WASM_TRIPLE wasm32-wasi)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET ${XBM_WASM_TRIPLE})
set(CMAKE_CXX_COMPILER_TARGET ${XBM_WASM_TRIPLE})
# No shared libraries on WASI: CMake's compiler checks link a program.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# WASI has no exceptions in this C++ library. Bulk memory operations make
# memcpy and memset single instructions rather than calls of the C
# library's byte loops: decoding 8000 x 8000 takes 0.75 of the time. Every
# browser of the last few years and node since 12 have them. With them the
# C library's errno is thread-local, and clang 14 makes only local-exec
# thread-locals for WASI, where the project's -fPIC would ask for another
# model: there is one program and one thread, so local-exec is exact.
set(CMAKE_C_FLAGS_INIT "-mbulk-memory -ftls-model=local-exec")
set(CMAKE_CXX_FLAGS_INIT "-fno-exceptions -mbulk-memory -ftls-model=local-exec")

# The stack first, below the data: an overflow leaves the memory and traps
# instead of overwriting the program's globals. 8 MiB, as a Linux main
# thread has; wasm-ld's default is 64 KiB.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wl,--stack-first -Wl,-z,stack-size=8388608")

# The target's libraries and packages come from prefixes named on the
# command line (a GoogleTest built for wasm32), never from the build
# machine's.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# ctest runs every test program through node:wasi, with the build and
# source folders and the X11 bitmaps reachable under their own paths.
set(CMAKE_CROSSCOMPILING_EMULATOR node;${CMAKE_CURRENT_LIST_DIR}/run_wasi.mjs)
