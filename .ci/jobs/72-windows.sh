#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Windows x86-64: the module and the host kernel as DLLs built by MinGW-w64
# (cmake --preset windows), their export and import tables checked, every
# test run under Wine, xbmtool.exe held to the Linux tool's bytes and to
# Ctrl-C's rules, and hosts/example/host.c built against the installed package
# and run there.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${XBM_WINDOWS_BUILD_DIR:-$top/build-windows}
jobs=$(( $(nproc) < 2 ? $(nproc) : 2 ))
# MinGW-w64, Wine and GoogleTest's sources; the Linux tool, built here when
# scripts/test.sh has not, to compare xbmtool.exe with.
"$top/scripts/install-deps.sh" build tool windows
work=$(mktemp -d)
mkdir -p "$build"

# Wine keeps its Windows in a prefix of this build's own, made once and
# quietly: no display, no debugging chatter, no offer to install Mono or
# Gecko. The toolchain file runs the tests in the prefix WINEPREFIX names.
unset DISPLAY WAYLAND_DISPLAY
export WINEDEBUG=-all
export WINEPREFIX=$build/wineprefix
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i > "$build/wineboot.log" 2>&1
  wineserver -w
fi
# One Wine server for the whole job: a test program started while the
# server of the one before is shutting down can fail to start at all. (It
# fails when a server of this prefix runs already, which serves as well.)
wineserver -p || true
trap '"$top/cmake/wine_run.sh" --stop; rm -rf "$work"' EXIT
# The first program in a new prefix can take half a minute to start, longer
# than ctest gives a test program to list its tests. It also starts Wine's
# services, which keep the standard streams they were started with: here
# none that the job or ctest reads to its end.
wine cmd /c exit < /dev/null > /dev/null 2>&1

# GoogleTest for MinGW, from the Debian source package.
gtest_prefix=$build/gtest-mingw
"$top/scripts/build-googletest.sh" "$gtest_prefix" \
  -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchain-x86_64-w64-mingw32.cmake"

cmake --preset windows -S "$top" -B "$build" \
  -DGTest_DIR="$gtest_prefix/lib/cmake/GTest" -DCMAKE_FIND_ROOT_PATH="$gtest_prefix"
cmake --build "$build" -j"$jobs"

# The module exports its three entry points by name and nothing else, and
# imports the kernel DLL and the C runtime only; the kernel imports the C
# runtime only. (tests/kernel/windows_dlls checks the same within ctest.)
objdump=x86_64-w64-mingw32-objdump
cmake -DDLL="$build/libxbmflt.dll" -DOBJDUMP=$objdump -DEXPORTS="fltInfo;fltLoad;fltSave" \
  -DIMPORTS=libhostkernel.dll -P "$top/tests/kernel/windows_dlls/dll_tables.cmake"
cmake -DDLL="$build/libhostkernel.dll" -DOBJDUMP=$objdump \
  -DEXPORTS="hostOpen;hostClose;hostRead;hostSeek;hostWrite;hostAlloc;hostFree;hostCreatePalette;hostPaletteEntries;hostBufferWrites;hostTakeWriteFailure" \
  -P "$top/tests/kernel/windows_dlls/dll_tables.cmake"

# About once in a run of some 300 test programs, Wine ends one at once
# without running it: exit status 1, not one line of GoogleTest's. The
# toolchain's emulator (cmake/wine_run.sh) runs such a program again, and
# only such a one: a test that printed anything and failed fails the job at
# once. Every run made again, here and in the comparison below, is a line
# of the retry log, counted at the end.
export XBM_WINE_RETRY_LOG=$build/wine-retries.log
rm -f "$XBM_WINE_RETRY_LOG"
trap '"$top/cmake/wine_run.sh" --report; "$top/cmake/wine_run.sh" --stop; rm -rf "$work"' EXIT
ctest --test-dir "$build" --output-on-failure -j"$jobs"

# xbmtool.exe gives the Linux tool's bytes: the Linux build's own tool
# (scripts/test.sh's, else one built here for the purpose) against it on
# every X11 bitmap, through PBM files, PBM on standard output, and PNG and
# back; and encode of grey and colour PGM, PPM and PNG under each tone rule.
linux_tool=${XBM_BUILD_DIR:-$top/build}/xbmtool
if [ ! -x "$linux_tool" ]; then
  cmake -S "$top" -B "$build/linux-tool" -DXBM_WERROR=ON -DXBM_TESTS=OFF > /dev/null
  cmake --build "$build/linux-tool" -j"$jobs" --target xbmtool > /dev/null
  linux_tool=$build/linux-tool/xbmtool
fi
"$top/tests/hosts/xbmtool/windows_agreement.sh" "$linux_tool" "$build/xbmtool.exe" "$work/agreement"

# Ctrl-C: SIGINT sent to the wine process reaches the console control
# handler, which removes every temporary and ends the tool with
# STATUS_CONTROL_C_EXIT, whose low byte (58) is the status Linux sees. The
# input comes through a FIFO that gives a few bytes and then waits, so
# that the tool is stopped halfway: encode with its private folder beside
# OUT, decode with its copy of standard input in Wine's temporary folder.
wine_temp=$(winepath -u "$(wine cmd /c echo %TEMP% | tr -d '\r')")
for command in "encode - out.xbm" "decode - out.pbm"; do
  folder=$work/interrupt-${command%% *}
  mkdir -p "$folder"
  mkfifo "$folder/in"
  if [ "${command%% *}" = encode ]; then sample="P4\n32 32\n"; else sample="#define i_width 8\n"; fi
  (printf "$sample"; sleep 20) > "$folder/in" &
  feeder=$!
  (cd "$folder" && exec wine "$build/xbmtool.exe" $command < in) &
  tool=$!
  for _ in $(seq 100); do
    if [ -n "$(find "$folder" "$wine_temp" -maxdepth 1 -name '.xbmtool-*' -print -quit)" ]; then break; fi
    sleep 0.1
  done
  made=$(find "$folder" "$wine_temp" -maxdepth 1 -name '.xbmtool-*' | wc -l)
  kill -INT "$tool"
  status=0
  wait "$tool" || status=$?
  kill "$feeder" 2> /dev/null || true
  left=$(find "$folder" "$wine_temp" -maxdepth 1 -name '.xbmtool-*')
  if [ "$made" -eq 0 ] || [ "$status" -ne 58 ] || [ -n "$left" ] || [ -e "$folder/${command##* }" ]; then
    echo "xbmtool.exe $command on Ctrl-C: $made temporaries seen, status $status (not 58), left: ${left:-none}" >&2
    exit 1
  fi
  echo "xbmtool.exe $command on Ctrl-C: $made temporaries removed, status 58"
done

# hosts/example/host.c against the installed package: the kernel DLL and the
# module in PREFIX/bin, found there through WINEPATH as through PATH on
# Windows; the host loads the module from beside the kernel DLL.
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" > /dev/null
# xbmtool.exe, installed beside both DLLs, finds the module there by itself.
"$top/cmake/wine_run.sh" "$prefix/bin/xbmtool.exe" decode "$top/examples/house.xbm" "$work/house.pbm"
"$top/cmake/wine_run.sh" "$build/xbmtool.exe" decode "$top/examples/house.xbm" - | cmp - "$work/house.pbm"
echo "xbmtool.exe as installed: loaded the module from its own folder"
x86_64-w64-mingw32-gcc-posix -std=c11 -Wall -Wextra -Wpedantic -Werror "$top/hosts/example/host.c" \
  -I"$prefix/include/xbmflt" -L"$prefix/lib" -lhostkernel -o "$work/host.exe"
mkdir "$work/saved"
WINEPATH=$(winepath -w "$prefix/bin") "$top/cmake/wine_run.sh" "$work/host.exe" "$top/examples/house.xbm" "$work/saved/house.xbm" \
  > "$work/printed.txt"
# Printed in text mode: lines end in CR LF on Windows.
tr -d '\r' < "$work/printed.txt" | diff - "$top/tests/hosts/xbmtool/data/house_host_output.txt"
cmp "$top/examples/house.xbm" "$work/saved/house.xbm"
echo "hosts/example/host.c on Windows: loaded, printed and saved house.xbm byte for byte"
