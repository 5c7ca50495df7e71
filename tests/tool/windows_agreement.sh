#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# xbmtool.exe under Wine against the Linux xbmtool, on every X11 bitmap:
# XBM to PBM into a file and to standard output, XBM to PNG, and that PNG
# back to XBM must give the same bytes, and a file that one refuses the
# other must refuse with the same exit status. Run from a folder of the
# caller's (WORK), in Wine's prefix as WINEPREFIX names it.
#
#   windows_agreement.sh LINUX_XBMTOOL WINDOWS_XBMTOOL_EXE WORK [BITMAPS]
set -euo pipefail
linux=$1
windows=$2
work=$3
bitmaps=${4:-/usr/include/X11/bitmaps}
mkdir -p "$work/linux" "$work/windows"

# One run of each tool in its own folder: decode to a file, decode to -,
# decode to PNG, encode that PNG. Prints the exit statuses.
convert() {
  local folder=$1 file=$2
  shift 2
  local statuses=""
  (cd "$folder" && "$@" decode "$file" out.pbm > /dev/null 2>&1) && statuses+="0" || statuses+="$?"
  (cd "$folder" && "$@" decode "$file" - > stdout.pbm 2> /dev/null) && statuses+=" 0" || statuses+=" $?"
  (cd "$folder" && "$@" decode "$file" out.png > /dev/null 2>&1) && statuses+=" 0" || statuses+=" $?"
  if [ -f "$folder/out.png" ]; then
    (cd "$folder" && "$@" encode out.png back.xbm > /dev/null 2>&1) && statuses+=" 0" || statuses+=" $?"
  fi
  echo "$statuses"
}

compared=0
failed=0
for file in "$bitmaps"/*; do
  [ -f "$file" ] || continue
  rm -f "$work"/linux/* "$work"/windows/*
  linuxStatus=$(convert "$work/linux" "$file" "$linux")
  windowsStatus=$(convert "$work/windows" "$file" wine "$windows")
  if [ "$linuxStatus" != "$windowsStatus" ]; then
    echo "$file: exit statuses differ: Linux $linuxStatus, Windows $windowsStatus"
    failed=$((failed + 1))
    continue
  fi
  for made in out.pbm stdout.pbm out.png back.xbm; do
    if [ -f "$work/linux/$made" ] || [ -f "$work/windows/$made" ]; then
      if ! cmp -s "$work/linux/$made" "$work/windows/$made"; then
        echo "$file: $made differs between Linux and Windows"
        failed=$((failed + 1))
      fi
    fi
  done
  compared=$((compared + 1))
done
echo "xbmtool.exe against the Linux xbmtool: $compared bitmaps of $bitmaps compared, $failed differences"
[ "$compared" -gt 0 ] && [ "$failed" -eq 0 ]
