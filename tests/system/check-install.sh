#!/usr/bin/env bash
# What `cmake --install` puts on a system: both programs, the desktop entry,
# the icon at every theme size, the AppStream description and the manual page,
# each valid by the desktop's own tools.
#   check-install.sh BUILD_DIR
set -euo pipefail
build=$1
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
DESTDIR="$dest" cmake --install "$build" --prefix /usr >/dev/null
id=example.zelmora.Folioforge
fail=0
need() { [ -e "$dest/usr/$1" ] || { echo "missing: /usr/$1"; fail=1; }; }
need bin/folioforge
need bin/folioforge-convert
need share/applications/$id.desktop
need share/metainfo/$id.metainfo.xml
need share/man/man1/folioforge-convert.1
for s in 16 24 32 48 64 128 256; do
  need share/icons/hicolor/${s}x${s}/apps/$id.png
  if [ -e "$dest/usr/share/icons/hicolor/${s}x${s}/apps/$id.png" ]; then
    dims=$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print("%dx%d" % struct.unpack(">II", d[16:24]))' \
      "$dest/usr/share/icons/hicolor/${s}x${s}/apps/$id.png")
    [ "$dims" = "${s}x${s}" ] || { echo "icon ${s}x${s} is $dims"; fail=1; }
  fi
done
# The player travels inside the converter and is not installed on its own.
[ ! -e "$dest/usr/bin/folioforge-player" ] || { echo "the player is installed on its own"; fail=1; }
desktop-file-validate "$dest/usr/share/applications/$id.desktop" || fail=1
appstreamcli validate --no-net --pedantic "$dest/usr/share/metainfo/$id.metainfo.xml" >/dev/null \
  || { appstreamcli validate --no-net "$dest/usr/share/metainfo/$id.metainfo.xml"; fail=1; }
man -l "$dest/usr/share/man/man1/folioforge-convert.1" 2>&1 >/dev/null | grep . && fail=1
"$dest/usr/bin/folioforge-convert" --version | grep -q "folioforge-convert" || { echo "--version"; fail=1; }
[ $fail = 0 ] && echo "install layout: ok"
exit $fail
