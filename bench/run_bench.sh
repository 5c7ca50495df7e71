#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the benchmark (Release, with the module and xbmtool) and runs it
# with an Xvfb display for libX11's XWriteBitmapFile. Without Xvfb the
# benchmark times libX11's text through stdio instead and says so; without
# hyperfine, strace or Pillow (scripts/deps/bench.txt) their rows are left
# out and their targets say "not run".
#   bench/run_bench.sh [build dir] [xbm_bench arguments]
# e.g. bench/run_bench.sh build-bench --benchmark_filter='^save/' --write-buffer=262144
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build-bench}
shift || true
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DXBM_BENCH=ON -DXBM_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target xbm_bench

xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
}
trap cleanup EXIT

if command -v Xvfb >/dev/null; then
  # Xvfb picks a free display and writes its number to the descriptor.
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  Xvfb -displayfd 9 -nolisten tcp -screen 0 640x480x24 9>"$fifo" >/dev/null 2>&1 &
  xvfb_pid=$!
  if read -r -t 20 display <"$fifo"; then
    export DISPLAY=":$display"
  else
    echo "Xvfb did not start; timing libX11's text through stdio" >&2
    kill "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
    unset DISPLAY
  fi
  rm -f "$fifo"
else
  unset DISPLAY
fi

work="$build/bench-work"
"$build/bench/xbm_bench" --work="$work" "$@"
