#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Linux on another processor: builds GoogleTest for it, then the module, the
# host kernel library and the tests with clang against Debian's cross
# libraries (cmake --preset ARCH), checks that what was built is code for
# that processor, and runs every test under qemu-user through plain ctest.
# The packages are in scripts/deps/cross.txt.
#
#   scripts/test-linux-cross.sh aarch64|s390x
#
# Tests that cannot apply under an emulator skip with their reason: the
# system-call count (strace cannot follow an emulated process) and the
# libX11 and gdk-pixbuf interoperability tests (those libraries are
# installed for this machine's processor only). There is no vector path off
# x86, so the plain paths run every test.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
arch=${1:?usage: $0 aarch64|s390x}
case $arch in
  aarch64) machine='ELF 64-bit LSB .*ARM aarch64' ;;
  s390x) machine='ELF 64-bit MSB .*IBM S/390' ;; # big-endian
  *) echo "$0: no cross build for '$arch' (aarch64, s390x)" >&2; exit 2 ;;
esac
build=${XBM_CROSS_BUILD_DIR:-$top/build-$arch}
jobs=$(( $(nproc) < 2 ? $(nproc) : 2 ))
toolchain=$top/cmake/toolchain-$arch-linux-gnu.cmake

cd "$top"
# The cross compilers' libraries and qemu-user; the native peers (netpbm,
# ImageMagick) that the interoperability tests run on the emulated module's files.
"$top/scripts/install-deps.sh" build tests interop cross

gtest_prefix=$build/gtest
"$top/scripts/build-googletest.sh" "$gtest_prefix" -DCMAKE_TOOLCHAIN_FILE="$toolchain"

cmake --preset "$arch" -B "$build" \
  -DGTest_DIR="$gtest_prefix/lib/cmake/GTest" -DCMAKE_FIND_ROOT_PATH="$gtest_prefix"
cmake --build "$build" -j"$jobs"

# Really for the target: the module, the kernel library and a test program.
for binary in "$build/libxbmflt.so" "$build/libhostkernel.so" "$build/tests/xbm_unit_tests"; do
  kind=$(file -L "$binary")
  echo "$kind"
  if ! grep -q "$machine" <<< "$kind"; then
    echo "$binary is not code for $arch" >&2
    exit 1
  fi
done

ctest --test-dir "$build" --output-on-failure -j"$jobs"
