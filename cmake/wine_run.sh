#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a Windows program under Wine: the emulator of the Windows toolchain
# file, through which ctest starts every test program, and how the CI jobs
# start xbmtool.exe. About once in some 300 runs Wine ends a program before
# it starts: exit status 1 and not a byte on standard output or standard
# error. Such a run, and only such a run, is made again (twice at most);
# every other result stands at once, a failure that printed anything among
# them. Each run made again is a line in the file XBM_WINE_RETRY_LOG names,
# when it names one, so that a CI log can count them.
#
#   wine_run.sh PROGRAM [ARG...]
#   wine_run.sh --report      (how many runs the log holds, and its lines)
#   wine_run.sh --stop        (ends WINEPREFIX's server, and removes the
#                              folder of its socket that it leaves in TMPDIR)
#
# What the program prints is held until it ends, to tell an empty run from
# another: first its standard output, then its standard error.
set -u
if [ "${1:-}" = --report ]; then
  log=${XBM_WINE_RETRY_LOG:?names no log}
  count=0
  [ -f "$log" ] && count=$(wc -l < "$log")
  echo "Runs made again because Wine ended them before they started: $count ($log)"
  [ "$count" -eq 0 ] || cat "$log"
  exit 0
fi
if [ "${1:-}" = --stop ]; then
  wineserver -k 2> /dev/null
  # The folder is TMPDIR/wine-XXXXXX, holding server-DEVICE-INODE of the prefix.
  prefix=${WINEPREFIX:?names no prefix}
  [ -d "$prefix" ] || exit 0
  server=$(printf 'server-%x-%x' "0x$(stat -c %D "$prefix")" "$(stat -c %i "$prefix")")
  for folder in "${TMPDIR:-/tmp}"/wine-*; do
    [ -e "$folder/$server" ] && rm -rf "$folder"
  done
  exit 0
fi
# Wine gives Windows' UTF-16 file names to the Unix system in the locale's
# character set: under LANG=C it cannot name a file é.
export LC_ALL=C.UTF-8
out=$(mktemp)
err=$(mktemp)
pid=
# Stopped from outside (a ctest timeout, Ctrl-C): the program goes too, and
# what it printed is shown.
stop() {
  [ -n "$pid" ] && kill -TERM "$pid" 2> /dev/null
  cat "$out"
  cat "$err" >&2
  rm -f "$out" "$err"
  exit 143
}
trap stop TERM INT HUP
tries=3
attempt=1
while :; do
  # In the background so that a signal reaches stop() at once; standard
  # input passed on explicitly (a background command gets /dev/null).
  wine "$@" <&0 > "$out" 2> "$err" &
  pid=$!
  status=0
  wait "$pid" || status=$?
  pid=
  if [ "$status" -eq 1 ] && [ ! -s "$out" ] && [ ! -s "$err" ] && [ "$attempt" -lt "$tries" ]; then
    if [ -n "${XBM_WINE_RETRY_LOG:-}" ]; then
      printf '%s: exit status 1 and nothing printed, run %d of %s made again\n' \
        "$(date -u +%Y-%m-%dT%H:%M:%SZ)" "$attempt" "$*" >> "$XBM_WINE_RETRY_LOG"
    fi
    attempt=$((attempt + 1))
    continue
  fi
  break
done
cat "$out"
cat "$err" >&2
rm -f "$out" "$err"
exit "$status"
