#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The toolkit's own ABI is 32-bit: build the module, the host kernel library
# and the tests with -m32 and run them. On that build host_records.h
# static_asserts every named field's offset; a copy of the header with one
# offset moved must then fail to compile, which shows the asserts are live.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${XBM_M32_BUILD_DIR:-$top/build-m32}
jobs=$(( $(nproc) < 2 ? $(nproc) : 2 ))
"$top/scripts/install-deps.sh" build tests m32
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# GoogleTest for i386, from the Debian source package.
gtest_prefix=$build/gtest-m32
CFLAGS=-m32 CXXFLAGS=-m32 "$top/scripts/build-googletest.sh" "$gtest_prefix"

CFLAGS=-m32 CXXFLAGS=-m32 LDFLAGS=-m32 cmake -S "$top" -B "$build" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DXBM_WERROR=ON -DXBM_TOOL=OFF \
  -DCMAKE_PREFIX_PATH="$gtest_prefix" -DGTest_DIR="$gtest_prefix/lib/cmake/GTest"
cmake --build "$build" -j"$jobs"

# Really 32-bit.
# (Not through tee /dev/stderr: reopening stderr would truncate a log file.)
kind=$(file "$build/libxbmflt.so")
echo "$kind"
grep -q 'ELF 32-bit' <<< "$kind"

# The offset asserts hold, and fail when an offset is wrong.
printf '#include "host/host_records.h"\nint main(void) { return 0; }\n' > "$work/records.c"
gcc -m32 -std=c11 -Werror -I"$top/src" -c "$work/records.c" -o "$work/records.o"
g++ -m32 -std=c++20 -Werror -x c++ -I"$top/src" -c "$work/records.c" -o "$work/records_cxx.o"
mkdir -p "$work/moved/host"
cp "$top/src/host/host_kernel.h" "$top/src/host/host_platform_api.h" "$work/moved/host/"
sed 's/int32_t bitsPerPixel;         \/\* 8: must be 1 \*\//int32_t bitsPerPixel; int32_t moved;/' \
  "$top/src/host/host_records.h" > "$work/moved/host/host_records.h"
if ! grep -q 'int32_t moved;' "$work/moved/host/host_records.h"; then
  echo "could not move a SaveRequest field for the negative check" >&2
  exit 1
fi
if gcc -m32 -std=c11 -I"$work/moved" -c "$work/records.c" -o "$work/moved.o" 2> "$work/moved.log"; then
  echo "host_records.h accepted a moved field under -m32: its offset asserts are not active" >&2
  exit 1
fi
grep -q 'SaveRequest.hostField16' "$work/moved.log"
echo "offset asserts active under -m32"

# The interoperability peers (libX11, gdk-pixbuf) are installed for the
# machine's own 64-bit ABI only; the 64-bit build holds the module against them.
ctest --test-dir "$build" --output-on-failure -j"$jobs" -LE interop
