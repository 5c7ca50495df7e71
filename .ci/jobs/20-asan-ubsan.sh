#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every test built with AddressSanitizer and UndefinedBehaviorSanitizer; the
# top-level build adds -fno-sanitize-recover=all, so any finding fails.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${XBM_ASAN_BUILD_DIR:-$top/build-asan}
jobs=$(( $(nproc) < 2 ? $(nproc) : 2 ))
"$top/scripts/install-deps.sh" build tool tests interop sanitizers
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DXBM_SANITIZE=address,undefined -DXBM_WERROR=ON
cmake --build "$build" -j"$jobs"
ctest --test-dir "$build" --output-on-failure -j"$jobs"
