#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian packages of debian/ with dpkg-buildpackage, collects them
# into OUT (out/debs/ unless given) and checks them with lintian, failing on
# any error or warning. dpkg-buildpackage writes its results into the parent
# of the source folder, so it works on a copy in a temporary folder, which
# keeps the clone and its parent clean. It first installs what it lacks:
# scripts/deps/packages.txt, then debian/control's Build-Depends.
#
# Usage: scripts/build-debs.sh [OUT]   (OUT/*.deb: the packages; OUT/debug:
# their -dbgsym packages and the build's .changes and .buildinfo)
# DEB_BUILD_OPTIONS=nocheck builds without the tests; XBM_JOBS sets the
# number of parallel jobs (default: all processors).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$top/out/debs}
jobs=${XBM_JOBS:-$(nproc)}

"$top/scripts/install-deps.sh" packages

# Without the tests, their build dependencies are not needed either.
profiles=${DEB_BUILD_PROFILES:-}
if [[ " ${DEB_BUILD_OPTIONS:-} " == *" nocheck "* && " $profiles " != *" nocheck "* ]]; then
  profiles="${profiles:+$profiles }nocheck"
fi
export DEB_BUILD_PROFILES=$profiles

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
upstream=$(dpkg-parsechangelog -l "$top/debian/changelog" -S Version)
upstream=${upstream%-*}
source=$work/xbmflt-$upstream
mkdir "$source"

# The sources as git sees them, committed or not (nothing it ignores, such as
# build folders); outside a git clone, everything but build/ and out/.
if git -C "$top" rev-parse --is-inside-work-tree > /dev/null 2>&1; then
  git -C "$top" ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do
      [ -e "$top/$file" ] && printf '%s\0' "$file"
    done |
    tar -C "$top" --null -T - -cf - | tar -C "$source" -xf -
else
  tar -C "$top" --exclude=./build --exclude='./build-*' --exclude=./out -cf - . | tar -C "$source" -xf -
fi

if ! (cd "$source" && dpkg-checkbuilddeps > /dev/null 2>&1); then
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  profile_args=()
  [ -n "$profiles" ] && profile_args=(-P "${profiles// /,}")
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get build-dep -y -qq "${profile_args[@]}" "$source"
fi

(cd "$source" && dpkg-buildpackage -b --no-sign -j"$jobs")

# Every package in the .changes; informational tags shown, not failed on.
# lintian leaves files of its own in its temporary folder: here, one of
# the work folder's, removed with it.
mkdir "$work/lintian-tmp"
TMPDIR=$work/lintian-tmp lintian --fail-on error,warning --display-info "$work"/*.changes

# The packages in OUT, so that `apt-get install ./*.deb` there installs them
# all; their -dbgsym packages, the .changes and the .buildinfo in OUT/debug.
mkdir -p "$out/debug"
rm -f "$out"/*.deb "$out"/debug/*.deb "$out"/debug/*.changes "$out"/debug/*.buildinfo
for file in "$work"/*.deb "$work"/*.changes "$work"/*.buildinfo; do
  case $file in
    *-dbgsym_*.deb | *.changes | *.buildinfo) cp "$file" "$out/debug/" ;;
    *) cp "$file" "$out/" ;;
  esac
done
echo "Packages in $out:"
ls -1 "$out"/*.deb
