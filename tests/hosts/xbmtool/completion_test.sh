#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Sources xbmtool's bash completion and checks what it offers, as bash
# would call it: COMP_WORDS split at blanks and at '=', COMP_CWORD the word
# under the cursor. Usage: completion_test.sh COMPLETION_FILE WORK_DIR
set -uo pipefail
completion=$1
work=$2

rm -rf "$work"
mkdir -p "$work/sub" "$work/out.d"
cd "$work" || exit 1
touch house.xbm ICON.XBM scan.pbm photo.png grey.PGM colour.ppm notes.txt libxbmflt.so house.pbm.bak sub/inner.xbm sub/inner.txt

# shellcheck source=/dev/null
source "$completion" || { echo "cannot source $completion"; exit 1; }
complete -p xbmtool >/dev/null || { echo "$completion registers no completion for xbmtool"; exit 1; }

failures=0
# expect "WORDS BEFORE THE CURSOR|WORD UNDER IT" "EXPECTED REPLIES, SORTED"
expect() {
    local before=${1%|*} current=${1##*|} want=$2 got
    read -r -a COMP_WORDS <<< "$before"
    COMP_WORDS+=("$current")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _xbmtool
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd ' ' -)
    if [[ $got != "$want" ]]; then
        echo "FAIL: '$before $current': got '$got', expected '$want'"
        failures=$((failures + 1))
    fi
}

expect "xbmtool|"                          "decode encode info show"
expect "xbmtool|d"                         "decode"
expect "xbmtool|--"                        "--help --module --version"
expect "xbmtool --module libxbmflt.so|"    "decode encode info show"
expect "xbmtool --module|"                 "libxbmflt.so out.d sub"
expect "xbmtool --module =|"               "libxbmflt.so out.d sub"
expect "xbmtool info|"                     "ICON.XBM house.xbm out.d sub"
expect "xbmtool info house.xbm|"           "ICON.XBM house.xbm out.d sub"
expect "xbmtool info|--"                   "--format=tsv --help --lenient --module --version"
expect "xbmtool info --format|="           "tsv"
expect "xbmtool info --format =|t"         "tsv"
expect "xbmtool info --format = tsv|h"     "house.xbm"
expect "xbmtool show|"                     "ICON.XBM house.xbm out.d sub"
expect "xbmtool show|--a"                  "--ascii"
expect "xbmtool decode|"                   "ICON.XBM house.xbm out.d sub"
expect "xbmtool decode house.xbm|"         "out.d photo.png scan.pbm sub"
expect "xbmtool decode house.xbm out.pbm|" ""
expect "xbmtool decode --to|"              "pbm png"
expect "xbmtool decode --to|pn"            "png"
expect "xbmtool decode --to png|"          "ICON.XBM house.xbm out.d sub"
expect "xbmtool decode -o|"                "out.d sub"
expect "xbmtool decode -o out.d house.xbm|" "ICON.XBM house.xbm out.d sub"
expect "xbmtool decode|-"                  "--help --lenient --module --to --version -o"
expect "xbmtool show|--l"                  "--lenient"
expect "xbmtool encode|"                   "colour.ppm grey.PGM out.d photo.png scan.pbm sub"
expect "xbmtool encode --invert|"          "colour.ppm grey.PGM out.d photo.png scan.pbm sub"
expect "xbmtool encode --dither|"          "colour.ppm grey.PGM out.d photo.png scan.pbm sub"
expect "xbmtool encode --threshold 30|"    "colour.ppm grey.PGM out.d photo.png scan.pbm sub"
expect "xbmtool encode --threshold = 30|"  "colour.ppm grey.PGM out.d photo.png scan.pbm sub"
expect "xbmtool encode --threshold 30 grey.PGM|" "ICON.XBM house.xbm out.d sub"
expect "xbmtool encode --threshold|"       ""
expect "xbmtool encode --name icon scan.pbm|" "ICON.XBM house.xbm out.d sub"
expect "xbmtool encode --name|"            ""
expect "xbmtool encode -o sub scan.pbm|p"  "photo.png"
expect "xbmtool encode|--"                 "--dither --help --hot-spot --invert --module --name --threshold --version"
expect "xbmtool encode --hot-spot|"        ""
expect "xbmtool encode --hot-spot 3,5 scan.pbm|" "ICON.XBM house.xbm out.d sub"
expect "xbmtool encode -- scan.pbm|"       "ICON.XBM house.xbm out.d sub"
expect "xbmtool info|s"                    "sub"
expect "xbmtool info|sub/"                 "sub/inner.xbm"

if ((failures > 0)); then
    echo "$failures completion checks failed"
    exit 1
fi
echo "every completion check passed"
