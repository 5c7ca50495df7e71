#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Puts the xbmflt package where the page in hosts/web/ imports it from:
# hosts/web/vendor/xbmflt/, the package's files as npm installs them (git
# ignores the folder). The package is the one scripts/build-wasm.sh packs,
# out/wasm/xbmflt-VERSION.tgz, made afresh here; or the .tgz given.
#   scripts/build-web.sh [PACKAGE.tgz]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

if [ $# -gt 0 ]; then
  [ -f "$1" ] || { echo "build-web.sh: no package $1" >&2; exit 1; }
  package=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
else
  version=$(sed -n 's/^project(xbmflt VERSION \([0-9][0-9.]*\) .*/\1/p' "$top/CMakeLists.txt")
  [ -n "$version" ] || { echo "no project(VERSION) in CMakeLists.txt" >&2; exit 1; }
  [ -f "$top/scripts/build-wasm.sh" ] ||
    { echo "build-web.sh: no scripts/build-wasm.sh to make the package; give a .tgz" >&2; exit 1; }
  "$top/scripts/build-wasm.sh"
  package=$top/out/wasm/xbmflt-$version.tgz
fi
[ -f "$package" ] || { echo "build-web.sh: no package $package" >&2; exit 1; }

# npm pack puts every file under package/; nothing else is taken.
vendor=$top/hosts/web/vendor/xbmflt
rm -rf "$vendor"
mkdir -p "$vendor"
tar -xzf "$package" -C "$vendor" --strip-components=1 --no-same-owner --no-same-permissions package/

# The files the page's import map and its service worker name.
missing=0
for file in $(sed -n "s|.*'vendor/xbmflt/\([^']*\)'.*|\1|p" "$top/hosts/web/sw.js"); do
  [ -f "$vendor/$file" ] || { echo "build-web.sh: the package has no $file, which hosts/web/sw.js keeps" >&2; missing=1; }
done
entry=$(sed -n 's|.*"xbmflt": *"\./vendor/xbmflt/\([^"]*\)".*|\1|p' "$top/hosts/web/index.html")
[ -n "$entry" ] && [ -f "$vendor/$entry" ] ||
  { echo "build-web.sh: the package has no ${entry:-entry}, which hosts/web/index.html imports" >&2; missing=1; }
[ "$missing" -eq 0 ]
echo "hosts/web/vendor/xbmflt: $(basename "$package")"
