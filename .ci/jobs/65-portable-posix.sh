#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# xbmtool on POSIX calls alone, as it builds on macOS and the BSDs, which we
# do not have here: -DXBMTOOL_PORTABLE_POSIX=ON takes those paths on Linux
# too (no fopencookie, getrandom, O_PATH or /proc). Every test that runs the
# tool must pass with it, tool.system_calls_used among them, which holds the
# executables to importing nothing that only Linux or glibc has.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${XBM_PORTABLE_BUILD_DIR:-$top/build-portable-posix}
jobs=$(( $(nproc) < 2 ? $(nproc) : 2 ))
"$top/scripts/install-deps.sh" build tool tests interop

cmake -S "$top" -B "$build" -DXBM_WERROR=ON -DXBMTOOL_PORTABLE_POSIX=ON
cmake --build "$build" -j"$jobs"
# The tool's own tests, the hostile files through it, and its agreement with
# netpbm's xbmtopbm.
ctest --test-dir "$build" --output-on-failure -j"$jobs" -R '^(tool\.|Xbmtool[./])'
