#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs each libFuzzer target from a copy of the seed corpus: the module's
# readers (read, write) for about a minute each, the readers of outside
# input in libxbmhost (diagnosis, lenient, hotspot) for 20 s each. Any
# crash, leak, sanitizer report, timeout or failed check fails the job; the
# input that found it is left in the artifacts directory, and belongs in
# tests/data/crashers/<target>/ once the fault is fixed.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${XBM_FUZZ_BUILD_DIR:-$top/build-fuzz}
seconds=${XBM_FUZZ_SECONDS:-60}
host_seconds=${XBM_FUZZ_HOST_SECONDS:-20}
jobs=$(( $(nproc) < 2 ? $(nproc) : 2 ))
"$top/scripts/install-deps.sh" build tests fuzz
CC=clang CXX=clang++ cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DXBM_FUZZ=ON -DXBM_WERROR=ON -DXBM_TOOL=OFF
cmake --build "$build" -j"$jobs" --target xbm_fuzz_read xbm_fuzz_write \
  xbm_fuzz_diagnosis xbm_fuzz_lenient xbm_fuzz_hotspot

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
status=0
for target in read write diagnosis lenient hotspot; do
  case $target in
  read | write) time=$seconds ;;
  *) time=$host_seconds ;;
  esac
  mkdir -p "$work/corpus-$target" "$work/artifacts-$target"
  cp "$top/fuzz/corpus/$target/"* "$work/corpus-$target/"
  crashers="$top/tests/data/crashers/$target"
  echo "=== fuzzing $target for ${time}s"
  if ! "$build/fuzz/xbm_fuzz_$target" \
      -max_total_time="$time" -timeout=10 -rss_limit_mb=1024 -max_len=4096 \
      -dict="$top/fuzz/xbm.dict" -print_final_stats=1 \
      -artifact_prefix="$work/artifacts-$target/" \
      "$work/corpus-$target" $( [ -d "$crashers" ] && ls -A "$crashers" | grep -q . && echo "$crashers" ); then
    status=1
    mkdir -p "$top/out/fuzz-artifacts"
    cp -r "$work/artifacts-$target" "$top/out/fuzz-artifacts/" || true
    echo "fuzz target $target found a fault; inputs in out/fuzz-artifacts/artifacts-$target" >&2
  fi
done

# The PNG readers without libpng (the page's, the Windows header reader) against libpng.
bash "$top/fuzz/png/run.sh" || status=1

exit "$status"
