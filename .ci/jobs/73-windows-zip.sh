#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows zip as a user gets it: built by scripts/build-windows-zip.sh,
# named after project(VERSION), unpacked alone into an empty folder whose
# name has a space, as C:\Program Files has, its file list and every
# program's and DLL's tables checked (each imports only DLLs of the zip and
# Windows' own), then run under Wine from there with nothing on the path but
# Wine's own Windows: xbmtool.exe on X11 bitmaps, its output compared byte
# for byte with netpbm's xbmtopbm, and hosts/example/host.c built against the
# unpacked folder, with README.txt's gcc line, with its xbmflt.pc and with
# find_package(xbmflt), and run from its bin folder. Wine runs the programs
# through cmake/wine_run.sh, which makes a run again only when Wine ended it
# before it started, and counts those runs.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${XBM_WINDOWS_ZIP_BUILD_DIR:-$top/build-windows-zip}
jobs=$(( $(nproc) < 2 ? $(nproc) : 2 ))
"$top/scripts/install-deps.sh" build windows-zip windows
work=$(mktemp -d)
mkdir -p "$build"

# Wine keeps its Windows in a prefix of this build's own, made once and
# quietly (as in 72-windows.sh), and nothing else: no WINEPATH, so that a DLL
# the zip lacks cannot be found anywhere else.
unset DISPLAY WAYLAND_DISPLAY WINEPATH
export WINEDEBUG=-all
export WINEPREFIX=$build/wineprefix
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i > "$build/wineboot.log" 2>&1
  wineserver -w
fi
wineserver -p
wine_run=$top/cmake/wine_run.sh
export XBM_WINE_RETRY_LOG=$build/wine-retries.log
rm -f "$XBM_WINE_RETRY_LOG"
trap '"$wine_run" --report; "$wine_run" --stop; rm -rf "$work"' EXIT
# Wine starts its services (winedevice.exe) with the first program the
# server runs, and they can keep that program's output open for as long as
# the server lives (seen holding a ctest pipe): started here, they hold
# nothing the job reads.
wine cmd /c exit < /dev/null > /dev/null 2>&1

version=$(sed -n 's/^project(xbmflt VERSION \([0-9][0-9.]*\) .*/\1/p' "$top/CMakeLists.txt")
[ -n "$version" ] || { echo "no project(VERSION) in CMakeLists.txt" >&2; exit 1; }
name=xbmflt-$version-win64

XBM_JOBS=$jobs XBM_WINDOWS_ZIP_BUILD_DIR=$build "$top/scripts/build-windows-zip.sh" "$work/out"
(cd "$work/out" && ls -1) > "$work/made.txt"
printf '%s\n' "$name.zip" "$name.zip.sha256" | diff - "$work/made.txt"
(cd "$work/out" && sha256sum --quiet -c "$name.zip.sha256")

# Unpacked alone, under a folder whose name has a space: one folder named as
# the zip, holding exactly these files.
unpacked="$work/Program Files"
mkdir "$unpacked"
(cd "$unpacked" && cmake -E tar xf "$work/out/$name.zip")
(cd "$unpacked" && ls -1A) | diff - <(echo "$name")
zip=$unpacked/$name
cat > "$work/wanted.txt" << 'LIST'
LICENSE
README.txt
bin/libhostkernel.dll
bin/libxbmflt.dll
bin/xbmtool.exe
include/xbmflt/common/xbm_status.h
include/xbmflt/entry/flt_entry.h
include/xbmflt/host/host_kernel.h
include/xbmflt/host/host_platform_api.h
include/xbmflt/host/host_records.h
include/xbmflt/kernel/host_palettes.h
include/xbmflt/kernel/host_write_buffering.h
lib/cmake/xbmflt/xbmfltConfig.cmake
lib/cmake/xbmflt/xbmfltConfigVersion.cmake
lib/cmake/xbmflt/xbmfltTargets-release.cmake
lib/cmake/xbmflt/xbmfltTargets.cmake
lib/libhostkernel.dll.a
lib/pkgconfig/xbmflt.pc
LIST
(cd "$zip" && find . -type f -printf '%P\n' | LC_ALL=C sort) | diff "$work/wanted.txt" -
cmp "$top/LICENSE" "$zip/LICENSE"
# README.txt is text for Notepad: every line ends in CR LF.
if grep -q -v $'\r$' "$zip/README.txt"; then
  echo "README.txt has a line that does not end in CR LF" >&2
  exit 1
fi
grep -q "^xbmflt $version " "$zip/README.txt"
echo "$name.zip: $(wc -l < "$work/wanted.txt") files, as listed"

# Every program and DLL in it imports only DLLs the zip holds and DLLs every
# Windows has, and exports what it should.
objdump=x86_64-w64-mingw32-objdump
system_dlls="kernel32.dll;msvcrt.dll;ucrtbase.dll;ntdll.dll;advapi32.dll;user32.dll;shell32.dll;ole32.dll;oleaut32.dll;windowscodecs.dll;shlwapi.dll;bcrypt.dll;ws2_32.dll"
zip_dlls=$(cd "$zip" && find . -iname '*.dll' -printf '%f;')
services="hostOpen;hostClose;hostRead;hostSeek;hostWrite;hostAlloc;hostFree;hostCreatePalette;hostPaletteEntries;hostBufferWrites;hostTakeWriteFailure"
check_tables() { # FILE EXPORTS IMPORTS
  cmake -DDLL="$1" -DOBJDUMP=$objdump -DEXPORTS="$2" -DIMPORTS="$3" \
    -DMAY_IMPORT="$zip_dlls$system_dlls" -P "$top/tests/kernel/windows_dlls/dll_tables.cmake"
}
while IFS= read -r -d '' pe; do
  case ${pe#"$zip"/} in
    bin/libxbmflt.dll) check_tables "$pe" "fltInfo;fltLoad;fltSave" libhostkernel.dll ;;
    bin/libhostkernel.dll) check_tables "$pe" "$services" "" ;;
    bin/xbmtool.exe) check_tables "$pe" "" libhostkernel.dll ;;
    *) echo "no tables known for $pe" >&2; exit 1 ;;
  esac
done < <(find "$zip" -type f \( -iname '*.exe' -o -iname '*.dll' \) -print0)

# Wine's own Windows is all the path holds.
wine_path=$(wine cmd /c 'echo %PATH%' | tr -d '\r')
echo "Wine's PATH: $wine_path"
if tr ';' '\n' <<< "$wine_path" | grep -v -i '^c:\\windows'; then
  echo "Wine's PATH holds more than its Windows folders" >&2
  exit 1
fi

# xbmtool.exe from the unpacked bin, run from elsewhere (the work folder, on
# Wine's Z: drive, where the Linux paths resolve), on bitmaps of a width a
# multiple of 8, one that is not, and a larger one: info (the uncompressed
# size is of rows padded to 4 bytes), decode to a file and to standard
# output, which must be binary.
cd "$work"
"$wine_run" "$zip/bin/xbmtool.exe" --version | tr -d '\r' | diff - <(echo "xbmtool $version")
bitmaps=/usr/include/X11/bitmaps
for bitmap in xlogo64 weird_size mensetmanus; do
  in=$bitmaps/$bitmap
  xbmtopbm "$in" > "$work/$bitmap.expected.pbm"
  read -r width height < <(sed -n 2p "$work/$bitmap.expected.pbm")
  "$wine_run" "$zip/bin/xbmtool.exe" info --format=tsv "$in" | tr -d '\r' > "$work/$bitmap.tsv"
  printf '%s\t%s\t%s\t8\tFLT_SUCCESS\t\t\n' "$in" "$width" "$height" | diff - "$work/$bitmap.tsv"
  bytes=$(( (width + 31) / 32 * 4 * height ))
  "$wine_run" "$zip/bin/xbmtool.exe" info "$in" | tr -d '\r' > "$work/$bitmap.info"
  echo "$in: XBM image, $width x $height pixels, 1 bit per pixel, $bytes bytes uncompressed" |
    diff - "$work/$bitmap.info"
  "$wine_run" "$zip/bin/xbmtool.exe" decode "$in" "$work/$bitmap.pbm"
  cmp "$work/$bitmap.expected.pbm" "$work/$bitmap.pbm"
  "$wine_run" "$zip/bin/xbmtool.exe" decode "$in" - > "$work/$bitmap.stdout.pbm"
  cmp "$work/$bitmap.expected.pbm" "$work/$bitmap.stdout.pbm"
  echo "xbmtool.exe on $bitmap ($width x $height): info, and decode as xbmtopbm"
done

# A host of one's own against the unpacked folder, as README.txt says: the
# gcc line, the pkg-config file, and a CMake project with
# find_package(xbmflt) (the package's paths relative to where it was
# unpacked). Each runs from the unpacked bin, beside the kernel DLL, and
# loads the module there (the CMake one by the package's XBMFLT_MODULE_PATH).
# The saved image is named after its file: saved/house.xbm.
mkdir "$work/saved"
host_run() { # HOST.EXE
  rm -f "$work/saved/house.xbm"
  "$wine_run" "$1" "$top/examples/house.xbm" "$work/saved/house.xbm" > "$work/printed.txt"
  tr -d '\r' < "$work/printed.txt" | diff - "$top/tests/hosts/xbmtool/data/house_host_output.txt"
  cmp "$top/examples/house.xbm" "$work/saved/house.xbm"
}
mkdir "$work/hosts"
x86_64-w64-mingw32-gcc-posix -std=c11 -Wall -Wextra -Wpedantic -Werror "$top/hosts/example/host.c" \
  -I"$zip/include/xbmflt" -L"$zip/lib" -lhostkernel -o "$work/hosts/host.exe"
# And with the zip's xbmflt.pc, alone on pkg-config's path. pkg-config writes
# the space of the folder's name with a backslash before it, which a
# Makefile's shell reads back, as eval does here (a plain $(pkg-config ...)
# would split the path in two).
flags=$(PKG_CONFIG_LIBDIR="$zip/lib/pkgconfig" PKG_CONFIG_PATH= pkg-config --cflags --libs xbmflt)
eval "x86_64-w64-mingw32-gcc-posix -std=c11 -Wall -Wextra -Wpedantic -Werror \"\$top/hosts/example/host.c\" \
  $flags -o \"\$work/hosts/pkg_config_host.exe\""

mkdir "$work/consumer"
cat > "$work/consumer/CMakeLists.txt" << CONSUMER
cmake_minimum_required(VERSION 3.25)
project(consumer C)
find_package(xbmflt $version REQUIRED)
add_executable(cmake_host "$top/hosts/example/host.c")
target_link_libraries(cmake_host PRIVATE xbmflt::headers xbmflt::hostkernel)
target_compile_definitions(cmake_host PRIVATE XBMFLT_MODULE="\${XBMFLT_MODULE_PATH}")
CONSUMER
cmake -S "$work/consumer" -B "$work/consumer/build" \
  -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchain-x86_64-w64-mingw32.cmake" \
  -DCMAKE_FIND_ROOT_PATH="$zip" -DCMAKE_PREFIX_PATH=/ -DCMAKE_C_FLAGS="-Werror" > /dev/null
cmake --build "$work/consumer/build" > /dev/null
cp "$work/consumer/build/cmake_host.exe" "$work/hosts/"

for host in host pkg_config_host cmake_host; do
  check_tables "$work/hosts/$host.exe" "" libhostkernel.dll
  cp "$work/hosts/$host.exe" "$zip/bin/"
  host_run "$zip/bin/$host.exe"
  rm "$zip/bin/$host.exe"
  echo "hosts/example/host.c ($host.exe) from the unpacked bin: loaded, printed and saved house.xbm byte for byte"
done
