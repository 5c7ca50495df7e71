# SPDX-License-Identifier: MIT
# Linux on IBM Z, a big-endian machine: cmake --preset s390x
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(XBM_CROSS_TRIPLE s390x-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/clang-linux-cross.cmake)
