#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# CI builds the benchmark so that it keeps compiling; it is never run here
# (its figures only mean something on a quiet machine; see README).
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${XBM_BENCH_BUILD_DIR:-$top/build-ci-bench}
"$top/scripts/install-deps.sh" build tool bench
cmake -S "$top" -B "$build" -DXBM_WERROR=ON -DXBM_BENCH=ON -DXBM_TESTS=OFF -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j2 --target xbm_bench
