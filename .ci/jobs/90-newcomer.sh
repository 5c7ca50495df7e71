#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The README's test command as a newcomer runs it, not as CI does: as an
# ordinary user made for the purpose, in a fresh clone under a path with a
# space and a non-ASCII letter ("My Projects/xbmflt-é"), with LANG=C,
# umask 077 and a TMPDIR whose name has a space, and with an X11 bitmap
# folder that holds more than the manifest names (xbitmaps and the bitmaps
# Debian's x11-apps adds, as on a desktop). It fails on any failed test,
# and on anything the run leaves behind: a file in the clone that git does
# not ignore, a file in TMPDIR, a file of the user's elsewhere in the
# temporary folders, a process of the user's still there, running or ended
# and never waited for (a zombie, "<defunct>": on a machine whose init does
# not reap orphans, a child that no test waited for stays one). The user
# and its files go at the end, whatever happens.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)

# What the test command needs is installed here, as root: the newcomer's
# own run then finds nothing to install and needs no sudo.
"$top/scripts/install-deps.sh" build tool tests interop newcomer

user=xbm-newcomer-$$
work=$(mktemp -d)
made_user=0
cleanup() {
  status=$?
  set +e
  if [ "$made_user" -eq 1 ]; then
    # What the user still runs, and the files it made in the temporary
    # folders, are this job's.
    for pid in $(ps -o pid= -u "$user"); do kill -KILL "$pid" 2> /dev/null; done
    find /tmp /var/tmp /dev/shm -xdev -user "$user" -cnewer "$work/start" \
      -not -path "$work" -not -path "$work/*" -delete 2> /dev/null
    userdel "$user" 2> /dev/null
  fi
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT

# Files of the user's made after this, outside the job's folder, are strays.
touch "$work/start"
# A uid that no account has and no process runs as, so that what runs as it
# and what it owns are the job's alone.
uid=59000
while getent passwd "$uid" > /dev/null || ps -o pid= -u "$uid" > /dev/null; do uid=$((uid + 1)); done
useradd --uid "$uid" --no-create-home --home-dir "$work/home" --shell /bin/bash --user-group "$user"
made_user=1
mkdir "$work/home"
chmod 755 "$work"
chown "$user:" "$work/home"

# The clone, made as with the user's umask; its parent folder is the user's.
# Its objects are copies: a local clone links them to the repository's own,
# which the chown would give to the user too.
projects="$work/My Projects"
clone="$projects/xbmflt-é"
mkdir "$projects"
(umask 077 && git clone -q --no-hardlinks "$top" "$clone")
chown -R "$user:" "$projects"

# A TMPDIR of the user's, with a space.
tmp="$work/tmp dir"
mkdir "$tmp"
chown "$user:" "$tmp"
chmod 700 "$tmp"

# The X11 collection as a desktop has it: the system's folder, and x11-apps'
# bitmaps beside (taken from its package, which is not installed).
bitmaps="$work/X11 bitmaps"
mkdir "$bitmaps" "$work/x11-apps"
cp -p /usr/include/X11/bitmaps/* "$bitmaps/"
# (apt fetches as its own user, into a folder it may write.)
chown _apt "$work/x11-apps"
(cd "$work/x11-apps" && { apt-get download -qq x11-apps || { apt-get update -qq && apt-get download -qq x11-apps; }; } &&
  dpkg-deb -x x11-apps_*.deb root)
extras=$(find "$work/x11-apps/root/usr/include/X11/bitmaps" -type f | wc -l)
[ "$extras" -gt 0 ] || { echo "x11-apps brought no bitmaps" >&2; exit 1; }
cp -n "$work/x11-apps/root/usr/include/X11/bitmaps"/* "$bitmaps/"
chmod -R a+rX "$bitmaps"
echo "X11 bitmaps: $(find "$bitmaps" -type f | wc -l) files, $extras of them x11-apps'"

# The README's command, as the user, with nothing of root's environment. The
# build folder is configured first with the bitmap folder; scripts/test.sh
# keeps what its cache says.
as_user() {
  setpriv --reuid="$user" --regid="$user" --init-groups \
    env -i HOME="$work/home" USER="$user" LOGNAME="$user" PATH=/usr/local/bin:/usr/bin:/bin \
    LANG=C TMPDIR="$tmp" XBM_REQUIRE_PEERS=1 "$@"
}
as_user bash -c 'umask 077 && cd "$1" &&
  cmake -S . -B build -DXBM_X11_BITMAP_DIR="$2" > /dev/null &&
  ./scripts/test.sh' newcomer "$clone" "$bitmaps"

# Nothing left behind.
left=0
untracked=$(as_user git -C "$clone" status --porcelain --untracked-files=all)
if [ -n "$untracked" ]; then
  echo "the test command left in the clone what git does not ignore:" >&2
  echo "$untracked" >&2
  left=1
fi
if [ -n "$(find "$tmp" -mindepth 1 -print -quit)" ]; then
  echo "the test command left in TMPDIR:" >&2
  find "$tmp" -mindepth 1 >&2
  left=1
fi
strays=$(find /tmp /var/tmp /dev/shm -xdev -user "$user" -cnewer "$work/start" \
  -not -path "$work" -not -path "$work/*" 2> /dev/null || true)
if [ -n "$strays" ]; then
  echo "the test command left files of the user's in the temporary folders:" >&2
  echo "$strays" >&2
  left=1
fi
# Every process of the user's, zombies too: none may be left.
running=$(ps -o pid=,stat=,args= -u "$user" || true)
if [ -n "$running" ]; then
  echo "the test command left processes running:" >&2
  echo "$running" >&2
  left=1
fi
[ "$left" -eq 0 ]
echo "the test command as $user, in '$clone', LANG=C, umask 077, TMPDIR '$tmp': passed, nothing left behind"
