#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds GoogleTest and GoogleMock for another target from Debian's sources
# (package googletest, /usr/src/googletest) and installs them into PREFIX,
# unless PREFIX has them already. The arguments after PREFIX go to cmake:
# a toolchain file, say. CFLAGS and CXXFLAGS pass through (the -m32 build).
#
#   scripts/build-googletest.sh PREFIX [CMAKE_ARG...]
set -euo pipefail
prefix=$1
shift
[ -f "$prefix/lib/cmake/GTest/GTestConfig.cmake" ] && exit 0
jobs=$(( $(nproc) < 2 ? $(nproc) : 2 ))
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake -S /usr/src/googletest -B "$work" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib "$@"
cmake --build "$work" -j"$jobs"
cmake --install "$work"
