#!/bin/bash
# Proof that an output runs where nothing was installed for it: a bare
# Debian 12 root (debootstrap, minbase) with Xvfb and one font package, no Qt
# and no Poppler.
#
#  1. The output runs in the bare root. Without the libraries every desktop has
#     (fontconfig, GL, GLib...), it must say so clearly, not with a loader
#     error; its message is saved as docs/portable-bare-root.txt.
#  2. With those desktop libraries added (still no Qt, no Poppler), the
#     output shows its document under Xvfb; the window is saved as
#     docs/portable-debian12.png.
#
#   portable-check.sh BUILD_DIR
#
# Needs root (debootstrap, chroot, mounting /proc). The root is kept in
# BUILD_DIR/portable-root and reused by later runs.
set -euo pipefail
build=$(cd "$1" && pwd)
src=$(cd "$(dirname "$0")/.." && pwd)
root=$build/portable-root
docs=$src/docs

# The mirror apt uses on this machine (missing source files are no error).
mirror=$(grep -hsE '^(URIs:|deb )' /etc/apt/sources.list /etc/apt/sources.list.d/*.list \
             /etc/apt/sources.list.d/*.sources | grep -v security |
         sed -E 's/^URIs:[[:space:]]*//; s/^deb[[:space:]]+(\[[^]]*\][[:space:]]+)?//' | awk 'NR == 1 {print $1}') || true
mirror=${mirror:-http://deb.debian.org/debian}

if [ ! -x "$root/usr/bin/Xvfb" ]; then
    rm -rf "$root"
    echo "portable-check: debootstrap from $mirror"
    debootstrap --variant=minbase --include=xvfb,fonts-dejavu-core bookworm "$root" "$mirror"
fi
if chroot "$root" dpkg -s libqt6core6 >/dev/null 2>&1 || chroot "$root" dpkg -s libpoppler126 >/dev/null 2>&1; then
    echo "portable-check: the root holds Qt or Poppler; remove $root and start again" >&2
    exit 1
fi

# An output with the carried runtime, made by the command-line converter.
work=$(mktemp -d)
trap 'umount "$root/proc" 2>/dev/null || true; umount "$root/dev" 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/out"
"$build/bench/bench_runtime" --make-pdf "$work/Report.pdf"
"$build/app/folioforge-convert" -q -d "$work/defaults" -o "$work/out" "$work/Report.pdf"
mkdir -p "$root/home/reader"
cp "$work/out/Report" "$root/home/reader/Report"
ls -l "$root/home/reader/Report"

mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
inRoot() { chroot "$root" env -i HOME=/root PATH=/usr/bin:/bin TMPDIR=/tmp "$@"; }

# 1. The bare root: a clear message, no loader error.
inRoot rm -rf /root/.cache/zelmora
set +e
inRoot /home/reader/Report > "$work/bare.txt" 2>&1
rc=$?
set -e
cat "$work/bare.txt"
if grep -q 'error while loading shared libraries' "$work/bare.txt" || [ $rc -eq 0 ]; then
    # A root that already has the desktop libraries (a second run) starts it.
    inRoot dpkg -s libfontconfig1 >/dev/null 2>&1 || { echo "portable-check: unclear failure" >&2; exit 1; }
else
    { echo "\$ ./Report      # bare Debian 12 root: Xvfb and fonts-dejavu-core only"; cat "$work/bare.txt"
      echo "\$ echo \$?"; echo $rc; } > "$docs/portable-bare-root.txt"
fi

# 2. The libraries every desktop has (the packages that hold them here).
arch=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || echo x86_64-linux-gnu)
pkgs=$(for lib in $(cat "$build/launcher/runtime.host"); do
           { dpkg -S "/usr/lib/$arch/$lib" "/lib/$arch/$lib" 2>/dev/null || true; } | head -n1 | cut -d: -f1
       done | sort -u | tr '\n' ' ')
echo "portable-check: adding the desktop libraries: $pkgs"
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
inRoot apt-get install -y -qq --no-install-recommends $pkgs > "$work/apt.txt" 2>&1 || { cat "$work/apt.txt"; exit 1; }
for p in libqt6core6 libqt6gui6 libpoppler126 libpoppler-qt6-3; do
    if inRoot dpkg -s $p >/dev/null 2>&1; then echo "portable-check: $p came along" >&2; exit 1; fi
done

inRoot sh -c 'Xvfb :7 -screen 0 1280x900x24 -nolisten tcp >/tmp/xvfb.log 2>&1 & echo $! > /tmp/xvfb.pid'
sleep 2
rm -f "$root/tmp/shot.png" "$root/tmp/state.txt"
inRoot rm -rf /root/.cache/zelmora
set +e
inRoot env DISPLAY=:7 FOLIOFORGE_PLAYER_SCREENSHOT=/tmp/shot.png FOLIOFORGE_PLAYER_STATE=/tmp/state.txt \
    /home/reader/Report
rc=$?
# A second start uses the unpacked runtime.
inRoot env DISPLAY=:7 FOLIOFORGE_PLAYER_STATE=/tmp/state2.txt /home/reader/Report
rc2=$?
set -e
inRoot sh -c 'kill $(cat /tmp/xvfb.pid)' || true
cat "$root/tmp/state.txt" || true
if [ $rc -ne 0 ] || [ $rc2 -ne 0 ] || ! grep -q '^screenshot ok' "$root/tmp/state.txt"; then
    echo "portable-check: the output did not show its document" >&2
    exit 1
fi
cp "$root/tmp/shot.png" "$docs/portable-debian12.png"
echo "portable-check: passed; screenshot in docs/portable-debian12.png"
