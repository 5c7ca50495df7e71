#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The PNG readers that do without libpng held to libpng, in the fuzz job
# (.ci/jobs/50-fuzz.sh): the page's png.js in node and the Windows build's
# header reader, first on the files of tests/data/png_chunks/ and
# tests/hosts/xbmtool/images/png/, then for XBM_PNG_FUZZ_SECONDS each (60
# unless told) on mutants of them: libFuzzer's for the header reader, the
# seeded ones of mutate.mjs for the page (XBM_PNG_FUZZ_SEED, 1 unless told).
# An input on which a reader and libpng differ fails the run and is left in
# out/fuzz-artifacts/png/; it belongs in tests/data/png_chunks/ once the
# reader is mended.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${XBM_PNG_FUZZ_BUILD_DIR:-$top/build-fuzz-png}
seconds=${XBM_PNG_FUZZ_SECONDS:-60}
seed=${XBM_PNG_FUZZ_SEED:-1}
jobs=$(( $(nproc) < 2 ? $(nproc) : 2 ))
"$top/scripts/install-deps.sh" build png-fuzz
CC=clang CXX=clang++ cmake -S "$top/fuzz/png" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build "$build" -j"$jobs" > /dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
artifacts=$top/out/fuzz-artifacts/png
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
status=0

echo "=== the page's PNG reader against libpng on the PNG fixtures"
XBM_LIBPNG_ANSWER=$build/libpng_answer node --test "$top/tests/hosts/web/png_reader.test.mjs" || status=1

echo "=== fuzzing the Windows PNG header reader against libpng for ${seconds}s"
mkdir -p "$work/corpus" "$work/artifacts"
cp "$top"/tests/data/png_chunks/*.png "$top"/tests/hosts/xbmtool/images/png/*.png "$work/corpus/"
if ! "$build/png_header_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 -max_len=4096 \
    -dict="$top/fuzz/png/png.dict" -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$work/corpus"; then
  status=1
  mkdir -p "$artifacts"
  cp -r "$work/artifacts/." "$artifacts/" || true
  echo "the header reader and libpng differ; inputs in out/fuzz-artifacts/png" >&2
fi

echo "=== the page's PNG reader against libpng on mutants for ${seconds}s, seed $seed"
if ! node "$top/tests/hosts/web/png_differential.mjs" --libpng "$build/libpng_answer" \
    --seconds "$seconds" --seed "$seed" --out "$work/differ"; then
  status=1
  mkdir -p "$artifacts"
  cp -r "$work/differ/." "$artifacts/" 2> /dev/null || true
  echo "the page's reader and libpng differ; inputs in out/fuzz-artifacts/png" >&2
fi
exit "$status"
