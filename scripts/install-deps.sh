#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages of the named lists in scripts/deps/ that this
# machine lacks: install-deps.sh build tool installs build.txt and tool.txt.
# Each command names what it needs (demo.sh: build tool; test.sh: build tool
# tests interop; each CI job its own); with no names, every list. One
# package name per line; '#' starts a comment. Recommended packages are left
# out: a list names everything its command needs.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

lists=("$here"/deps/*.txt)
if [ $# -gt 0 ]; then
  lists=()
  for name in "$@"; do
    lists+=("$here/deps/$name.txt")
  done
fi

wanted=()
for list in "${lists[@]}"; do
  if [ ! -f "$list" ]; then
    [ $# -eq 0 ] && continue
    echo "no package list $list" >&2
    exit 1
  fi
  while read -r pkg _; do
    [ -n "$pkg" ] && wanted+=("$pkg")
  done < <(sed -e 's/#.*//' "$list")
done

missing=()
for pkg in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
# Another apt (an unattended upgrade, say) may hold the lock for a while.
"${sudo[@]}" apt-get -o DPkg::Lock::Timeout=1200 install -y -qq --no-install-recommends "${missing[@]}"
