#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# xbmtool.exe under Wine against the Linux xbmtool, on every X11 bitmap:
# XBM to PBM into a file and to standard output, and XBM to PNG and that
# PNG back to XBM must give the same bytes, and a file that one refuses the
# other must refuse with the same exit status. The PNG files themselves
# are compressed by different encoders (the Windows Imaging Component's and
# zlib's), so their pixels are compared instead: the Linux tool makes of
# the Windows PNG the XBM it makes of its own. Grey and colour pictures
# made with netpbm must give the same XBM under every tone rule, and so
# must the PNG files that bend the chunk rules (tests/data/png_chunks) and
# the PNG fixtures of the image tests, or be refused by both with the same
# exit status. Run from a
# folder of the caller's (WORK), in Wine's prefix as WINEPREFIX names it,
# through cmake/wine_run.sh, which runs xbmtool.exe again only when Wine
# ended it before it started (and counts that in XBM_WINE_RETRY_LOG).
#
#   windows_agreement.sh LINUX_XBMTOOL WINDOWS_XBMTOOL_EXE WORK [BITMAPS]
set -euo pipefail
linux=$(realpath "$1")
windows=$(realpath "$2")
work=$(realpath -m "$3")
bitmaps=${4:-/usr/include/X11/bitmaps}
wine_run=$(cd "$(dirname "$0")/../../../cmake" && pwd)/wine_run.sh
mkdir -p "$work/linux" "$work/windows" "$work/cross"

# One run of each tool in its own folder: decode to a file, decode to -,
# decode to PNG, encode that PNG. Prints the exit statuses.
convert() {
  local folder=$1 file=$2
  shift 2
  local statuses=""
  touch "$folder/errors"
  (cd "$folder" && "$@" decode "$file" out.pbm > /dev/null 2>> errors) && statuses+="0" || statuses+="$?"
  (cd "$folder" && "$@" decode "$file" - > stdout.pbm 2>> errors) && statuses+=" 0" || statuses+=" $?"
  (cd "$folder" && "$@" decode "$file" out.png > /dev/null 2>> errors) && statuses+=" 0" || statuses+=" $?"
  if [ -f "$folder/out.png" ]; then
    (cd "$folder" && "$@" encode out.png back.xbm > /dev/null 2>> errors) && statuses+=" 0" || statuses+=" $?"
  fi
  echo "$statuses"
}

compared=0
failed=0
for file in "$bitmaps"/*; do
  [ -f "$file" ] || continue
  rm -f "$work"/linux/* "$work"/windows/* "$work"/cross/*
  linuxStatus=$(convert "$work/linux" "$file" "$linux")
  windowsStatus=$(convert "$work/windows" "$file" "$wine_run" "$windows")
  if [ "$linuxStatus" != "$windowsStatus" ]; then
    echo "$file: exit statuses differ: Linux $linuxStatus, Windows $windowsStatus"
    sed 's/^/  Linux: /' "$work/linux/errors"
    sed 's/^/  Windows: /' "$work/windows/errors"
    failed=$((failed + 1))
    continue
  fi
  if [ -f "$work/windows/out.png" ]; then
    (cd "$work/cross" && "$linux" encode ../windows/out.png back.xbm > /dev/null 2>&1) || true
    if ! cmp -s "$work/linux/back.xbm" "$work/cross/back.xbm"; then
      echo "$file: the Windows PNG has other pixels than the Linux one"
      failed=$((failed + 1))
    fi
  fi
  for made in out.pbm stdout.pbm back.xbm; do
    if [ -f "$work/linux/$made" ] || [ -f "$work/windows/$made" ]; then
      if ! cmp -s "$work/linux/$made" "$work/windows/$made"; then
        echo "$file: $made differs between Linux and Windows"
        failed=$((failed + 1))
      fi
    fi
  done
  compared=$((compared + 1))
done
# Grey and colour pictures, as PGM, PPM and PNG (opaque, with alpha,
# interlaced, 16-bit): encode gives the same XBM under each tone rule.
pictures=$work/pictures
mkdir -p "$pictures"
(
  cd "$pictures"
  pgmramp -diag 61 37 > ramp.pgm
  pamdepth 65535 ramp.pgm > ramp16.pgm
  pnmtopnm -plain ramp.pgm > plain.pgm
  ppmrainbow -width 61 -height 37 red blue > rainbow.ppm
  pamdepth 1000 rainbow.ppm | pnmtopnm -plain > plain1000.ppm
  pnmtopng rainbow.ppm > rainbow.png
  pnmtopng -alpha=ramp.pgm rainbow.ppm > veiled.png
  pnmtopng -interlace ramp16.pgm > interlaced16.png
) 2> "$work/pictures.log" || { cat "$work/pictures.log"; exit 1; }
encodes=0
for picture in "$pictures"/*; do
  for rule in "" --dither --threshold=30 "--dither --invert"; do
    rm -f "$work"/linux/* "$work"/windows/*
    (cd "$work/linux" && "$linux" encode $rule "$picture" out.xbm 2> errors) || true
    (cd "$work/windows" && "$wine_run" "$windows" encode $rule "$picture" out.xbm 2> errors) || true
    if [ ! -s "$work/linux/out.xbm" ] || ! cmp -s "$work/linux/out.xbm" "$work/windows/out.xbm"; then
      echo "$picture, encode $rule: the Windows XBM is not the Linux one"
      sed 's/^/  Linux: /' "$work/linux/errors"
      sed 's/^/  Windows: /' "$work/windows/errors"
      failed=$((failed + 1))
    fi
    encodes=$((encodes + 1))
  done
done

# PNG files whose chunks libpng takes, drops or refuses by its own rules
# (tRNS and its CRC, PLTE, IDAT's CRC, ...): the Windows decoder has rules
# of its own, which the tool must not show. The words of a refusal may
# differ: the Windows tool says in its own what its header reader refuses.
top=$(cd "$(dirname "$0")/../../.." && pwd)
chunks=0
for png in "$top"/tests/data/png_chunks/*.png "$top"/tests/hosts/xbmtool/images/png/*.png; do
  for rule in "" --dither; do
    rm -f "$work"/linux/* "$work"/windows/*
    linuxStatus=0
    windowsStatus=0
    (cd "$work/linux" && "$linux" encode $rule "$png" out.xbm 2> errors) || linuxStatus=$?
    (cd "$work/windows" && "$wine_run" "$windows" encode $rule "$png" out.xbm 2> errors) || windowsStatus=$?
    made=same
    if [ -f "$work/linux/out.xbm" ] || [ -f "$work/windows/out.xbm" ]; then
      cmp -s "$work/linux/out.xbm" "$work/windows/out.xbm" || made=other
    fi
    if [ "$linuxStatus" != "$windowsStatus" ] || [ "$made" != same ]; then
      echo "$png, encode $rule: Linux exit status $linuxStatus, Windows $windowsStatus, the XBM files: $made"
      sed 's/^/  Linux: /' "$work/linux/errors"
      sed 's/^/  Windows: /' "$work/windows/errors"
      failed=$((failed + 1))
    fi
    chunks=$((chunks + 1))
  done
done

echo "xbmtool.exe against the Linux xbmtool: $compared bitmaps of $bitmaps, $encodes encodes of grey and colour pictures and $chunks of PNG chunk cases and fixtures compared, $failed differences"
[ "$compared" -gt 0 ] && [ "$chunks" -gt 0 ] && [ "$failed" -eq 0 ]
