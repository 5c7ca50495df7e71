#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds everything with warnings as errors and runs every test. It installs
# what the build and the tests take (scripts/deps/build.txt, tool.txt,
# tests.txt) and the independent programs the tests compare against
# (interop.txt); the CI jobs install their compilers and emulators themselves.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh" build tool tests interop
build=${XBM_BUILD_DIR:-$top/build}
cmake -S "$top" -B "$build" -DXBM_WERROR=ON
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
