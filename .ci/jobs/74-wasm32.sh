#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# WebAssembly: the module, its unit tests and the agreement test built for
# wasm32-wasi and run under node (scripts/build-wasm.sh --all, then ctest);
# then the npm package, installed offline into an empty project, tested
# with node --test against the native xbmtool on every test file.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${XBM_WASM_BUILD_DIR:-$top/build-wasm32}
jobs=$(( $(nproc) < 2 ? $(nproc) : 2 ))

package=$("$top/scripts/build-wasm.sh" --all | tail -n 1)

kind=$(file -L "$build/tests/xbm_unit_tests.wasm")
echo "$kind"
grep -q 'WebAssembly (wasm) binary module' <<< "$kind"

# The tests' scratch folders, where the node runner lets them be made.
scratch=$(mktemp -d "$build/scratch.XXXXXX")
project=$(mktemp -d)
trap 'rm -rf "$scratch" "$project"' EXIT
TMPDIR=$scratch ctest --test-dir "$build" --output-on-failure -j"$jobs"

# The native tool the package is compared with: the README's build, or,
# when this job runs alone, the tool alone in a folder of the job's own.
xbmtool=${XBMTOOL:-$top/build/xbmtool}
if [ ! -x "$xbmtool" ]; then
  "$top/scripts/install-deps.sh" build tool
  cmake -S "$top" -B "$build/native" -DXBM_WERROR=ON -DXBM_TESTS=OFF >/dev/null
  cmake --build "$build/native" -j"$jobs" --target xbmtool xbmflt
  xbmtool=$build/native/xbmtool
fi

# An empty project, the package installed offline, nothing else.
(cd "$project" && npm init -y >/dev/null && npm install --offline --no-audit --no-fund "$package")
installed=$project/node_modules/xbmflt
test -f "$installed/xbmflt.wasm" && test -f "$installed/index.d.ts"
# Imported by its name, as a project would.
(cd "$project" && node --input-type=module -e "
import { info } from 'xbmflt';
import { readFileSync } from 'node:fs';
const facts = info(new Uint8Array(readFileSync('$top/tests/data/good/one_line.xbm')));
if (facts.width !== 49 || facts.height !== 24) throw new Error('xbmflt by name: ' + JSON.stringify(facts));
console.log('xbmflt by name:', JSON.stringify(facts));")
XBMFLT_PACKAGE=$installed XBMTOOL=$xbmtool node --test "$top"/tests/hosts/npm/*.test.mjs
