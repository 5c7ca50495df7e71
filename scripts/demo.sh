#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds what is missing, then runs xbmtool on the sample image: info,
# decode to PNG, encode the PNG back to XBM, and checks that every pixel
# survived the round trip. It installs only what building the tool takes
# (scripts/deps/build.txt and tool.txt) and builds no tests, in a folder of
# its own (build-demo/, or XBM_DEMO_BUILD_DIR), so that GoogleTest is never
# looked for.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh" build tool
build=${XBM_DEMO_BUILD_DIR:-$top/build-demo}
cd "$top"
out=${XBM_DEMO_DIR:-out/demo}

echo "== Building xbmtool and the module in $build"
cmake -S "$top" -B "$build" -DXBM_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target xbmtool xbmflt >/dev/null
tool=$build/xbmtool
sample=examples/house.xbm
mkdir -p "$out"

run() {
    echo "\$ xbmtool $*"
    "$tool" "$@"
}

echo "== The sample image"
run info "$sample"
echo
echo "== XBM to PNG"
run decode "$sample" "$out/house.png"
echo "wrote $out/house.png ($(wc -c <"$out/house.png") bytes)"
echo
echo "== PNG back to XBM"
run encode "$out/house.png" "$out/house.xbm"
run info "$out/house.xbm"
echo
echo "== Round trip"
"$tool" decode "$sample" "$out/original.pbm"
"$tool" decode "$out/house.xbm" "$out/roundtrip.pbm"
if cmp -s "$out/original.pbm" "$out/roundtrip.pbm"; then
    echo "every pixel of $(basename "$sample") came back unchanged"
else
    echo "the round trip changed the image" >&2
    exit 1
fi
echo
echo "The image, as the XBM file holds it (# is black):"
"$tool" decode "$out/house.xbm" - | {
    read -r _magic
    read -r width _height
    perRow=$(((width + 7) / 8))
    n=0
    line=
    for v in $(od -An -v -tu1); do
        for b in 7 6 5 4 3 2 1 0; do
            if (((v >> b) & 1)); then line+="#"; else line+="."; fi
        done
        n=$((n + 1))
        if ((n % perRow == 0)); then
            echo "  ${line:0:width}"
            line=
        fi
    done
}
