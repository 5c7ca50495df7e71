#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The gdk-pixbuf loader (hosts/gdk-pixbuf) in a build of its own: its tests
# through gdk-pixbuf's discovery (tests/hosts/gdk-pixbuf), the installed
# loader picked over gdk-pixbuf's own XBM loader, and the reading of every
# good, bad, crasher and fuzz-seed file again under AddressSanitizer and
# UndefinedBehaviorSanitizer. A missing gdk-pixbuf fails the job: the
# targets it builds exist only when gdk-pixbuf was found.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${XBM_GDK_PIXBUF_BUILD_DIR:-$top/build-gdk-pixbuf}
jobs=$(( $(nproc) < 2 ? $(nproc) : 2 ))
"$top/scripts/install-deps.sh" build tool tests gdk-pixbuf
targets=(xbmtool xbmtool_installed xbmpixbuf_loader xbmpixbuf_loader_installed xbmpixbuf_tests xbmpixbuf_caches)

# The loader alone of the toolkits' plug-ins: whatever else the machine
# has, the install below holds only what this job built.
cmake -S "$top" -B "$build/plain" -DXBM_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -DXBM_QT=OFF > /dev/null
cmake --build "$build/plain" -j"$jobs" --target "${targets[@]}"
ctest --test-dir "$build/plain" -R '^gdk_pixbuf\.' --output-on-failure

# Installed into a prefix, listed after gdk-pixbuf's own XBM loader as a
# scan of the loaders folder lists them, it is the one picked, and it finds
# the installed module (it knows no path of the build tree).
prefix=$build/prefix
rm -rf "$prefix"
cmake --install "$build/plain" --prefix "$prefix" > /dev/null
query=$(pkg-config --variable=gdk_pixbuf_query_loaders gdk-pixbuf-2.0)
system_dir=$(pkg-config --variable=gdk_pixbuf_moduledir gdk-pixbuf-2.0)
installed=$(find "$prefix" -name 'libpixbufloader-xbmflt.so')
[ -n "$installed" ] || { echo "the loader was not installed under $prefix" >&2; exit 1; }
"$query" "$system_dir/libpixbufloader-xbm.so" "$installed" > "$build/installed.cache"
GDK_PIXBUF_MODULE_FILE=$build/installed.cache \
  "$build/plain/tests/hosts/gdk-pixbuf/xbmpixbuf_tests" --gtest_filter='Precedence.*'

# Under the sanitizers: every file read, fed in chunks and whole, and the
# save options refused. gdk-pixbuf-thumbnailer is left out: a program built
# without the sanitizers cannot load a loader built with them.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cmake -S "$top" -B "$build/asan" -DXBM_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -DXBM_QT=OFF \
  -DXBM_SANITIZE=address,undefined > /dev/null
# gdk-pixbuf-query-loaders, built without the sanitizers, cannot load the
# sanitized loader: its cache is the plain loader's with the path changed,
# what fill_info says being the same.
cmake --build "$build/asan" -j"$jobs" --target xbmtool xbmpixbuf_loader xbmpixbuf_tests
plain_loader=$build/plain/hosts/gdk-pixbuf/libpixbufloader-xbmflt.so
asan_loader=$build/asan/hosts/gdk-pixbuf/libpixbufloader-xbmflt.so
grep -q "\"$plain_loader\"" "$build/plain/tests/hosts/gdk-pixbuf/loaders.cache"
sed "s|\"$plain_loader\"|\"$asan_loader\"|" "$build/plain/tests/hosts/gdk-pixbuf/loaders.cache" > "$build/asan.cache"
GDK_PIXBUF_MODULE_FILE=$build/asan.cache \
  "$build/asan/tests/hosts/gdk-pixbuf/xbmpixbuf_tests" \
  --gtest_filter='PixbufLoader.ReadsWhatXbmtoolReadsAndRefusesWhatItRefuses:PixbufLoader.ReadsTheGoodFilesAsTheirFixtures:PixbufLoader.RefusesBadSaveOptions:PixbufLoader.SavesWhatXbmtoolEncodeWrites'
