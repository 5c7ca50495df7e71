#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Windows zip, xbmflt-VERSION-win64.zip (and its .sha256), into
# OUT (out/ unless given): the windows preset's build, without the tests (so
# no GoogleTest for MinGW is needed), as a Release build in BUILD
# (build-windows-zip/ unless XBM_WINDOWS_ZIP_BUILD_DIR names another), packed
# by CPack (cmake/windows_zip.cmake). It first installs what it lacks
# (scripts/deps/windows-zip.txt). XBM_JOBS sets the number of parallel jobs
# (default: all processors).
#
# Usage: scripts/build-windows-zip.sh [OUT]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$top/out}
build=${XBM_WINDOWS_ZIP_BUILD_DIR:-$top/build-windows-zip}
jobs=${XBM_JOBS:-$(nproc)}

"$top/scripts/install-deps.sh" windows-zip

# A build of its own, so that a test build in build-windows/ (with the
# tests, RelWithDebInfo) is left as it is.
# The preset names a GoogleTest, which a build without the tests leaves unused.
cmake --preset windows -S "$top" -B "$build" --no-warn-unused-cli \
  -DCMAKE_BUILD_TYPE=Release -DXBM_TESTS=OFF -DXBM_WERROR=ON
cmake --build "$build" -j"$jobs"

# CPack works in BUILD/cpack; only the zip and its checksum go to OUT.
rm -rf "$build/cpack"
cpack --config "$build/CPackConfig.cmake" -B "$build/cpack"
mkdir -p "$out"
name=$(cd "$build/cpack" && ls -1 -- *.zip)
cp "$build/cpack/$name" "$build/cpack/$name.sha256" "$out/"
echo "The Windows zip: $out/$name"
