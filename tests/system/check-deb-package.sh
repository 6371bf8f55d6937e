#!/usr/bin/env bash
# Proves the Debian package on a fresh Debian 12 root: apt installs it with
# every dependency, the command-line converter reports its version, converts a
# PDF, and the output program reads its own document back.
#   tests/system/check-deb-package.sh [PACKAGE.deb]     (as root; `make package-check`)
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
deb=${1:-$(ls -t "$here"/build/folioforge_*.deb 2>/dev/null | head -n 1)}
[ -f "$deb" ] || { echo "no package: run 'make package' first" >&2; exit 2; }
[ "$(id -u)" = 0 ] || { echo "needs root (debootstrap, chroot)" >&2; exit 2; }
mirror=${MIRROR:-$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n 1)}
mirror=${mirror:-http://deb.debian.org/debian}

root=$(mktemp -d /var/tmp/ff-debroot.XXXXXX)
cleanup() {
  for m in proc dev/pts dev sys; do umount -l "$root/$m" 2>/dev/null || true; done
  rm -rf --one-file-system "$root"
}
trap cleanup EXIT

echo "== debootstrap bookworm from $mirror"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$root.log" 2>&1 || { tail -n 20 "$root.log"; exit 1; }
rm -f "$root.log"
mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
mount -t sysfs sys "$root/sys"

cp "$deb" "$root/tmp/"
pkg=/tmp/$(basename "$deb")
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }

echo "== apt install $(basename "$deb")"
in_root apt-get update -qq
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$pkg" >/dev/null
in_root dpkg -s folioforge | grep -E '^(Version|Depends):'

echo "== folioforge-convert --version"
in_root folioforge-convert --version

echo "== convert a PDF"
python3 - "$root/tmp/Check.pdf" <<'PY'
import sys
objs = [b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 4 0 R "
        b"/Resources << /Font << /F1 5 0 R >> >> >>",
        None,
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"]
text = b"BT /F1 18 Tf 40 100 Td (Package check) Tj ET"
objs[3] = b"<< /Length %d >>\nstream\n" % len(text) + text + b"\nendstream"
out = b"%PDF-1.4\n"
offsets = []
for i, body in enumerate(objs, 1):
    offsets.append(len(out))
    out += b"%d 0 obj\n" % i + body + b"\nendobj\n"
xref = len(out)
out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objs) + 1)
out += b"".join(b"%010d 00000 n \n" % o for o in offsets)
out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objs) + 1, xref)
open(sys.argv[1], "wb").write(out)
PY
mkdir -p "$root/tmp/out"
in_root folioforge-convert -q -o /tmp/out /tmp/Check.pdf
output=$(find "$root/tmp/out" -maxdepth 1 -type f -name 'Check*' | head -n 1)
[ -n "$output" ] || { echo "no output program was written" >&2; exit 1; }
echo "output: ${output#$root} ($(stat -c %s "$output") bytes)"

echo "== read the output back"
in_root env QT_QPA_PLATFORM=offscreen FOLIOFORGE_PLAYER_REPORT=/tmp/report.txt "${output#$root}"
want="pdf $(stat -c %s "$root/tmp/Check.pdf") $(sha256sum "$root/tmp/Check.pdf" | cut -d' ' -f1)"
grep -qx "$want" "$root/tmp/report.txt" || { echo "the output does not carry the PDF:" >&2; cat "$root/tmp/report.txt" >&2; exit 1; }
echo "carried document: $want"

echo "== open it in the viewer"
in_root env QT_QPA_PLATFORM=offscreen FOLIOFORGE_PLAYER_STATE=/tmp/state.txt "${output#$root}"
grep -E '^(title|pages|done)' "$root/tmp/state.txt"
grep -qx 'pages 1' "$root/tmp/state.txt" && grep -qx done "$root/tmp/state.txt"
echo "package check passed"
