#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian packages as a user gets them: built by scripts/build-debs.sh
# (lintian fails it on any error or warning), installed with apt-get, the
# installed /usr/bin/xbmtool run on the sample and put through the
# installed-tool tests, C hosts built against the system install with the
# README's pkg-config line and with find_package(xbmflt); then purged, and
# none of their files may be left.
#
# The machine is left as it was found, even when a step fails: the trap
# purges the packages and whatever their installation brought in. The job
# refuses to run when one of the packages, or a file they hold, is on the
# machine already, rather than overwrite it and then purge it.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
jobs=$(( $(nproc) < 2 ? $(nproc) : 2 ))
# scripts/build-debs.sh installs what packaging takes; the installed-tool
# tests below are built against GoogleTest.
"$top/scripts/install-deps.sh" build tool tests
packages=(libhostkernel1 libxbmflt-dev xbmtool)
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive

refuse() {
  echo "80-debian-packages: refusing to run: $*" >&2
  exit 1
}
for pkg in "${packages[@]}"; do
  state=$(dpkg-query -W -f='${db:Status-Status}' "$pkg" 2> /dev/null || true)
  case $state in
    "" | not-installed) ;;
    *) refuse "the package $pkg is on this machine ($state)" ;;
  esac
done

work=$(mktemp -d)
# apt reads local packages as its own unprivileged user.
chmod 755 "$work"
installing=0
snapshot=$work/packages-before
# Every package dpkg has on the machine in some state, sorted.
installed_packages() {
  dpkg-query -W -f='${db:Status-Status} ${binary:Package}\n' | awk '$1 != "not-installed" { print $2 }' | sort
}
cleanup() {
  status=$?
  set +e
  if [ "$installing" -eq 1 ]; then
    # Every package that was not here before the installation: ours, and
    # what they brought in.
    installed_packages > "$work/packages-now"
    left=()
    while read -r pkg; do left+=("$pkg"); done < <(comm -13 "$snapshot" "$work/packages-now")
    if [ ${#left[@]} -gt 0 ]; then
      echo "80-debian-packages: purging ${left[*]}" >&2
      "${sudo[@]}" apt-get purge -y -qq "${left[@]}" > /dev/null
    fi
  fi
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT

# Built without the tests: scripts/test.sh has run them on these sources,
# and the packaged files are tested below, as installed.
XBM_JOBS=$jobs DEB_BUILD_OPTIONS="nocheck${DEB_BUILD_OPTIONS:+ $DEB_BUILD_OPTIONS}" \
  "$top/scripts/build-debs.sh" "$work/debs"

# What the packages hold, and which of those paths exist before they are
# installed: folders only, shared with other packages.
for deb in "$work"/debs/*.deb; do
  dpkg-deb --fsys-tarfile "$deb" | tar -t
done | sed -e 's|^\./|/|' -e 's|/$||' -e '/^$/d' | sort -u > "$work/shipped"
while read -r path; do
  if [ -e "$path" ] || [ -L "$path" ]; then
    [ -d "$path" ] && [ ! -L "$path" ] || refuse "$path, which the packages hold, is on this machine"
    echo "$path"
  fi
done < "$work/shipped" > "$work/existing"

installed_packages > "$snapshot"
installing=1
(cd "$work/debs" && "${sudo[@]}" apt-get install -y -qq ./*.deb)
# (dpkg -L names the root as /.)
for pkg in "${packages[@]}"; do
  dpkg -L "$pkg"
done | sed -e '\|^/\.$|d' | sort -u > "$work/installed"
if ! diff <(comm -23 "$work/shipped" "$work/installed") /dev/null > /dev/null; then
  echo "dpkg -L does not list every path of the packages:" >&2
  comm -23 "$work/shipped" "$work/installed" >&2
  exit 1
fi

# The installed tool on the sample: its version is CMake's project(VERSION)
# and the packages', and the image survives a round trip through PBM and PNG.
project_version=$(sed -n 's/^project(xbmflt VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt")
package_version=$(dpkg-query -W -f='${Version}' xbmtool)
printed=$(/usr/bin/xbmtool --version)
if [ "$printed" != "xbmtool $project_version" ] || [ "${package_version%-*}" != "$project_version" ]; then
  echo "versions disagree: '$printed', package $package_version, project($project_version)" >&2
  exit 1
fi
sample=$top/examples/house.xbm
/usr/bin/xbmtool info "$sample"
/usr/bin/xbmtool show --ascii "$sample" | tail -n +2 > "$work/shown.txt"
tail -n +2 "$top/tests/hosts/xbmtool/data/house_host_output.txt" | cmp - "$work/shown.txt"
mkdir "$work/pbm" "$work/png" "$work/from_pbm" "$work/from_png"
/usr/bin/xbmtool decode "$sample" "$work/pbm/house.pbm"
/usr/bin/xbmtool decode "$sample" "$work/png/house.png"
/usr/bin/xbmtool encode "$work/pbm/house.pbm" "$work/from_pbm/house.xbm"
/usr/bin/xbmtool encode "$work/png/house.png" "$work/from_png/house.xbm"
cmp "$sample" "$work/from_pbm/house.xbm"
cmp "$sample" "$work/from_png/house.xbm"
echo "/usr/bin/xbmtool $project_version: the sample read, shown and converted both ways"

# The installed-tool tests, the manual page and completion checks and the
# two C hosts, on what the packages installed in /usr (XBM_TEST_INSTALLED:
# nothing is installed by the tests).
tests=$work/tests
cmake -S "$top" -B "$tests" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DXBM_WERROR=ON \
  -DCMAKE_INSTALL_PREFIX=/usr -DXBM_TEST_INSTALLED=ON > "$work/configure.log" ||
  { cat "$work/configure.log"; exit 1; }
grep -q '^CMAKE_INSTALL_LIBDIR:PATH=lib/x86_64-linux-gnu$' "$tests/CMakeCache.txt" ||
  { echo "the test tree's library folder is not Debian's" >&2; exit 1; }
cmake --build "$tests" -j"$jobs" --target xbmtool_tests
ctest --test-dir "$tests" --output-on-failure -j"$jobs" \
  -R '^tool\.(installed\..*|install_into_prefix|find_package_host|pkg_config_host|example_host|manual_page|bash_completion)$'

# Purged, nothing of theirs is left: every path dpkg -L listed is gone but
# the folders that were here before.
"${sudo[@]}" apt-get purge -y -qq "${packages[@]}"
for pkg in "${packages[@]}"; do
  state=$(dpkg-query -W -f='${db:Status-Status}' "$pkg" 2> /dev/null || true)
  case $state in
    "" | not-installed) ;;
    *) echo "$pkg is still known to dpkg after the purge ($state)" >&2; exit 1 ;;
  esac
done
comm -23 "$work/installed" "$work/existing" | while read -r path; do
  if [ -e "$path" ] || [ -L "$path" ]; then
    echo "left after the purge: $path" >&2
    echo left
  fi
done > "$work/left"
[ ! -s "$work/left" ] || exit 1
echo "installed, tested and purged: ${packages[*]}; none of their $(wc -l < "$work/installed") paths left"
