# SPDX-License-Identifier: MIT
# Linux on 64-bit ARM: cmake --preset aarch64
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(XBM_CROSS_TRIPLE aarch64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/clang-linux-cross.cmake)
