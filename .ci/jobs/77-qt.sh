#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Qt image plugin (hosts/qt/) for Qt 6 and Qt 5, in a build folder of
# its own: its tests through QImageReader and QImageWriter (QT_PLUGIN_PATH
# at the build tree's plugin), the plugin installed into a prefix and
# there reading with the installed module, and the tests once more under
# AddressSanitizer and UndefinedBehaviorSanitizer, where the bad and
# crasher files are read.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${XBM_QT_BUILD_DIR:-$top/build-qt}
jobs=$(( $(nproc) < 2 ? $(nproc) : 2 ))
"$top/scripts/install-deps.sh" build tool tests qt

targets=(xbmtool xbmtool_installed xbmflt xbmflt_qt6 xbmflt_qt5 xbmflt_qt6_tests xbmflt_qt5_tests)
qt_tests='^qt[56]\.QtPlugin\.'

# The Qt plugin alone of the toolkits' plug-ins: whatever else the machine
# has, the install below holds only what this job built.
cmake -S "$top" -B "$build/plain" -DXBM_WERROR=ON -DCMAKE_INSTALL_PREFIX="$build/prefix" -DXBM_GDK_PIXBUF=OFF > /dev/null
cmake --build "$build/plain" -j"$jobs" --target "${targets[@]}"
ctest --test-dir "$build/plain" --output-on-failure -j"$jobs" -R "$qt_tests" --no-tests=error

# Installed: each plugin where its Qt looks under the prefix, opening the
# module installed beside it rather than the build tree's.
rm -rf "$build/prefix"
cmake --install "$build/plain" > /dev/null
for major in 6 5; do
  plugin=$(find "$build/prefix" -path "*/qt$major/plugins/imageformats/libxbmflt.so")
  [ -n "$plugin" ] || { echo "no Qt $major plugin in $build/prefix" >&2; exit 1; }
  plugins=$(dirname "$(dirname "$plugin")")
  log=$(QT_PLUGIN_PATH=$plugins QT_LOGGING_RULES='xbmflt.qt.debug=true' \
    "$build/plain/tests/hosts/qt/xbmflt_qt${major}_tests" --gtest_filter='QtPlugin.ReadsEveryGoodFileAsTheToolDecodesIt' 2>&1) ||
    { echo "$log" >&2; exit 1; }
  grep -qF "module $build/prefix/" <<< "$log" || { echo "$log" >&2; echo "Qt $major: the installed plugin did not open the installed module" >&2; exit 1; }
  echo "Qt $major: the plugin installed in $plugins/imageformats reads with the installed module"
done

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cmake -S "$top" -B "$build/asan" -DXBM_WERROR=ON -DXBM_SANITIZE=address,undefined -DXBM_GDK_PIXBUF=OFF > /dev/null
cmake --build "$build/asan" -j"$jobs" --target "${targets[@]}"
ctest --test-dir "$build/asan" --output-on-failure -j"$jobs" -R "$qt_tests" --no-tests=error
