#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian packages as a user gets them: built by scripts/build-debs.sh
# (lintian fails it on any error or warning), installed with apt-get, the
# installed /usr/bin/xbmtool run on the sample and put through the
# installed-tool tests, C hosts built against the system install with the
# README's pkg-config line and with find_package(xbmflt); the gdk-pixbuf
# loader and the Qt plugins picked by the toolkits themselves, through the
# system's loaders.cache and Qt's own plugin folders; then purged, none of
# their files may be left, and the toolkits' own XBM readers read again.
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
packages=(libhostkernel1 libxbmflt-dev xbmtool xbmflt-gdk-pixbuf
  qt6-image-formats-plugin-xbmflt qt5-image-formats-plugin-xbmflt)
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

# The toolkits before the packages: gdk-pixbuf's own XBM loader reads X10
# files by the low byte of each value, so its pixels of text_x10.xbm are not
# the file's (text_x10.pbm); Qt's own reader takes a file whose values run
# out. What each reads once the packages are in tells whose reader read.
# The system's loaders.cache alone, as a GTK program has it.
unset GDK_PIXBUF_MODULE_FILE GDK_PIXBUF_MODULEDIR QT_PLUGIN_PATH
loaders_cache=$(pkg-config --variable=gdk_pixbuf_cache_file gdk-pixbuf-2.0)
sample=$top/examples/house.xbm
x10=$top/tests/data/good/text_x10.xbm
x10_pixels=$top/tests/data/good/text_x10.pbm
truncated=$top/tests/data/bad/truncated.xbm
# The pixels gdk-pixbuf reads from a file, as C source.
pixels() { gdk-pixbuf-csource --raw --name=image "$1"; }
pixels "$x10_pixels" > "$work/x10-pixels.c"
pixels "$x10" > "$work/x10-own.c"
pixels "$sample" > "$work/sample-own.c"
! cmp -s "$work/x10-own.c" "$work/x10-pixels.c" ||
  { echo "gdk-pixbuf's own XBM loader reads the X10 file right: it tells nothing" >&2; exit 1; }
! grep -q libpixbufloader-xbmflt "$loaders_cache" ||
  refuse "$loaders_cache lists a libpixbufloader-xbmflt already"
# A Qt program of each Qt that reads files with QImageReader: each file's
# size and format, or "refused" and the reader's error (exit status 1).
mkdir "$work/qt"
cat > "$work/qt/read_xbm.cpp" << 'EOF'
#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <cstdio>
int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        QImageReader reader(QString::fromLocal8Bit(argv[i]));
        const QByteArray format = reader.format();
        const QImage image = reader.read();
        if (image.isNull()) {
            std::printf("refused: %s\n", qPrintable(reader.errorString()));
            status = 1;
        } else {
            std::printf("%dx%d %s\n", image.width(), image.height(), format.constData());
        }
    }
    return status;
}
EOF
cat > "$work/qt/CMakeLists.txt" << 'EOF'
cmake_minimum_required(VERSION 3.25)
project(read_xbm CXX)
find_package(Qt${QT_MAJOR} REQUIRED COMPONENTS Core Gui)
add_executable(read_xbm read_xbm.cpp)
target_link_libraries(read_xbm PRIVATE Qt${QT_MAJOR}::Core Qt${QT_MAJOR}::Gui)
EOF
qt_majors=(6 5)
for major in "${qt_majors[@]}"; do
  cmake -S "$work/qt" -B "$work/qt/build$major" -DQT_MAJOR="$major" > "$work/qt/configure$major.log" ||
    { cat "$work/qt/configure$major.log"; exit 1; }
  cmake --build "$work/qt/build$major" > "$work/qt/build$major.log" || { cat "$work/qt/build$major.log"; exit 1; }
  read_own=$("$work/qt/build$major/read_xbm" "$truncated")
  [ "$read_own" = "16x3 xbm" ] ||
    { echo "Qt $major's own reader read $truncated as '$read_own', not 16x3: it tells nothing" >&2; exit 1; }
done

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

# The loader, registered by gdk-pixbuf's trigger on its loaders folder, is
# the one GTK programs take XBM through: the X10 file's own pixels, where
# gdk-pixbuf's own loader reads other ones; the sample's pixels as before;
# and gdk-pixbuf-thumbnailer's PNG of the X10 file holds those pixels.
grep -q '/libpixbufloader-xbmflt\.so"$' "$loaders_cache" ||
  { echo "$loaders_cache does not list the installed loader" >&2; exit 1; }
pixels "$x10" | cmp - "$work/x10-pixels.c"
pixels "$sample" | cmp - "$work/sample-own.c"
gdk-pixbuf-thumbnailer -s 49 "$x10" "$work/x10-thumbnail.png"
pixels "$work/x10-thumbnail.png" | cmp - "$work/x10-pixels.c"
echo "gdk-pixbuf: the installed loader listed in $loaders_cache, read the X10 file right and thumbnailed it"
# Qt's programs take XBM through the installed plugin: it refuses the
# truncated file with xbmtool's words (less its name and the option Qt
# programs lack), and reads the X10 file.
words=$(/usr/bin/xbmtool decode "$truncated" - 2>&1 > /dev/null | sed -e 's/^xbmtool: //' -e 's/; --lenient reads it as .*//' || true)
[ -n "$words" ] || { echo "xbmtool read $truncated" >&2; exit 1; }
for major in "${qt_majors[@]}"; do
  status=0
  "$work/qt/build$major/read_xbm" "$truncated" > "$work/qt/out$major" 2> "$work/qt/err$major" || status=$?
  if [ "$status" -ne 1 ] || ! grep -q '^refused: ' "$work/qt/out$major" || ! grep -qF -- "$words" "$work/qt/err$major"; then
    echo "Qt $major did not refuse $truncated with xbmtool's words ($words):" >&2
    cat "$work/qt/out$major" "$work/qt/err$major" >&2
    exit 1
  fi
  read_x10=$("$work/qt/build$major/read_xbm" "$x10")
  [ "$read_x10" = "49x24 xbm" ] || { echo "Qt $major read $x10 as '$read_x10'" >&2; exit 1; }
done
echo "Qt ${qt_majors[*]}: the installed plugin refused the truncated file with xbmtool's words and read the X10 file"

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
# And the toolkits' own XBM readers read again: gdk-pixbuf's trigger has
# made loaders.cache without the loader, and Qt's own reader is back.
! grep -q libpixbufloader-xbmflt "$loaders_cache" ||
  { echo "$loaders_cache still lists the loader after the purge" >&2; exit 1; }
pixels "$x10" | cmp - "$work/x10-own.c"
pixels "$sample" | cmp - "$work/sample-own.c"
gdk-pixbuf-thumbnailer -s 32 "$sample" "$work/sample-thumbnail.png"
pixels "$work/sample-thumbnail.png" | cmp - "$work/sample-own.c"
for major in "${qt_majors[@]}"; do
  read_own=$("$work/qt/build$major/read_xbm" "$truncated")
  [ "$read_own" = "16x3 xbm" ] || { echo "after the purge, Qt $major read $truncated as '$read_own'" >&2; exit 1; }
done
echo "installed, tested and purged: ${packages[*]}; none of their $(wc -l < "$work/installed") paths left; gdk-pixbuf's and Qt's own XBM readers read again"
