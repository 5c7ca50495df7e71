#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The npm package xbmflt: builds GoogleTest and the module for wasm32-wasi
# (cmake --preset wasm32, in build-wasm32/), then packs the package folder
# that the build made, giving out/wasm/xbmflt-VERSION.tgz. The packages are
# in scripts/deps/wasm.txt; node and npm are the machine's.
#
#   scripts/build-wasm.sh          the package
#   scripts/build-wasm.sh --all    the package, and every test program too
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${XBM_WASM_BUILD_DIR:-$top/build-wasm32}
out=$top/out/wasm
jobs=$(( $(nproc) < 4 ? $(nproc) : 4 ))
target=(--target xbmflt_npm)
[ "${1:-}" = --all ] && target=()

cd "$top"
"$top/scripts/install-deps.sh" wasm

# wasm32-wasi has neither threads nor exceptions, and its C library no
# dup for GoogleTest's capture of standard output. GoogleTest's build puts
# -fexceptions after every flag it is given: -fno-exceptions goes last in
# the compile rule itself.
gtest_prefix=$build/gtest
"$top/scripts/build-googletest.sh" "$gtest_prefix" \
  -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchain-wasm32-wasi.cmake" \
  -Dgtest_disable_pthreads=ON -DCMAKE_CXX_FLAGS="-DGTEST_HAS_STREAM_REDIRECTION=0" \
  -DCMAKE_CXX_COMPILE_OBJECT="<CMAKE_CXX_COMPILER> <DEFINES> <INCLUDES> <FLAGS> -fno-exceptions -o <OBJECT> -c <SOURCE>"

cmake --preset wasm32 -B "$build" \
  -DGTest_DIR="$gtest_prefix/lib/cmake/GTest" -DCMAKE_FIND_ROOT_PATH="$gtest_prefix" >/dev/null
cmake --build "$build" -j"$jobs" "${target[@]}"

mkdir -p "$out"
package=$(cd "$out" && npm pack --silent "$build/npm")
echo "$out/$package"
