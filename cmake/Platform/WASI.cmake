# SPDX-License-Identifier: MIT
# WebAssembly System Interface, which CMake 3.25 does not know: static
# programs only, linked by wasm-ld, each a .wasm file.
set(WASI 1)
set(CMAKE_EXECUTABLE_SUFFIX .wasm)
set(CMAKE_STATIC_LIBRARY_PREFIX lib)
set(CMAKE_STATIC_LIBRARY_SUFFIX .a)
set_property(GLOBAL PROPERTY TARGET_SUPPORTS_SHARED_LIBS FALSE)
