#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# ThreadSanitizer over the concurrency tests: threads loading and saving
# through the POSIX host kernel at once, and threads using its buffered
# handles directly.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${XBM_TSAN_BUILD_DIR:-$top/build-tsan}
jobs=$(( $(nproc) < 2 ? $(nproc) : 2 ))
"$top/scripts/install-deps.sh" build tests sanitizers
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DXBM_SANITIZE=thread -DXBM_WERROR=ON -DXBM_TOOL=OFF
cmake --build "$build" -j"$jobs" --target xbm_thread_tests xbm_posix_kernel_tests
ctest --test-dir "$build" --output-on-failure -R '^(ConcurrentLoadSave|PosixFiles|WriteBuffering|FullDevice|BufferedSave)\.'
