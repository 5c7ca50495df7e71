#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The page in hosts/web/ in Debian's Chromium, headless, served from localhost:
# with the xbmflt package unpacked beside it (scripts/build-web.sh), it must
# draw XBM files with the pixels the native xbmtool decodes and offer its
# PBM, turn every PNG of tests/hosts/xbmtool/images into xbmtool's XBM text byte for
# byte, show the package's errors (with xbmtool's status), and do it again
# with the server gone, from the service worker's cache. playwright-core
# drives the browser, installed by npm ci from tests/hosts/web/package-lock.json,
# whose integrity hashes npm checks; it is given the chromium on PATH.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${XBM_WEB_BUILD_DIR:-$top/build-web}
jobs=$(( $(nproc) < 2 ? $(nproc) : 2 ))
"$top/scripts/install-deps.sh" build tool web

# The native tool the page is held to: the README's build, or, when this
# job runs alone, the tool alone in a folder of the job's own.
xbmtool=${XBMTOOL:-$top/build/xbmtool}
if [ ! -x "$xbmtool" ]; then
  cmake -S "$top" -B "$build/native" -DXBM_WERROR=ON -DXBM_TESTS=OFF -DCMAKE_BUILD_TYPE=Release > /dev/null
  cmake --build "$build/native" -j"$jobs" --target xbmtool xbmflt > /dev/null
  xbmtool=$build/native/xbmtool
fi

"$top/scripts/build-web.sh"

mkdir -p "$build/npm"
cp "$top/tests/hosts/web/package.json" "$top/tests/hosts/web/package-lock.json" "$build/npm/"
(cd "$build/npm" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --ignore-scripts --no-audit --no-fund)

node "$top/tests/hosts/web/page_test.mjs" --xbmtool "$xbmtool" \
  --chromium "$(command -v chromium)" --modules "$build/npm/node_modules"
