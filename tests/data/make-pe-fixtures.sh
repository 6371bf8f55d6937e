#!/bin/sh
# Regenerates the PE fixtures of the icon tests with the mingw-w64 binutils
# (Debian: binutils-mingw-w64-x86-64; the host cpp preprocesses the scripts).
#   pe64-icon3.exe / pe32-icon3.exe  tiny programs whose "MAINICON" group holds
#       three images in language 1031, plus other resources that must survive
#       an icon change; the 32-bit one carries a header checksum
#   pe64-no-rsrc.exe                  the same program without resources
#   two-images-png.ico                a 16x16 bitmap image and a 32x32 PNG image
set -eu
cd "$(dirname "$0")"
T=x86_64-w64-mingw32
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work" <<'PY'
import struct, sys, zlib
work = sys.argv[1]
def dib(w, colour):
    hdr = struct.pack('<IiiHHIIiiII', 40, w, 2 * w, 1, 32, 0, 0, 0, 0, 0, 0)
    return hdr + bytes(colour) * (w * w) + b'\0' * (((w + 31) // 32) * 4 * w)
def png(w, rgba):
    raw = b''.join(b'\0' + bytes(rgba) * w for _ in range(w))
    chunk = lambda t, d: struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d))
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, w, 8, 6, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b''))
def ico(images, path):
    out = struct.pack('<HHH', 0, 1, len(images)); off = 6 + 16 * len(images); data = b''
    for w, im in images:
        out += struct.pack('<BBBBHHII', w % 256, w % 256, 0, 0, 1, 32, len(im), off + len(data)); data += im
    open(path, 'wb').write(out + data)
ico([(16, dib(16, [255, 0, 0, 255])), (24, dib(24, [0, 255, 0, 255])), (32, dib(32, [0, 0, 255, 255]))],
    work + '/three.ico')
ico([(16, dib(16, [9, 9, 9, 255]))], work + '/one.ico')
ico([(16, dib(16, [0, 128, 255, 255])), (32, png(32, [255, 128, 0, 200]))], 'two-images-png.ico')
PY

cat > "$work/prog.s" <<'S'
.text
.globl start, _start
start:
_start:
  xor %eax, %eax
  ret
.data
.ifdef W64
.quad start
.else
.long start
.endif
S
cat > "$work/res.rc" <<RC
LANGUAGE 7, 1
MAINICON ICON "$work/three.ico"
BLOB RCDATA { "resource data that must survive\\0" }
LANGUAGE 9, 1
OTHER ICON "$work/one.ico"
7 RCDATA { 1, 2, 3, 4 }
5 CUSTOMTYPE { "custom type\\0" }
STRINGTABLE { 1, "first string" 2, "second string" }
RC

# No i386 linker scripts come with the x86-64 package: derive one from its own.
sed -e 's/pei-x86-64/pei-i386/g' -e 's/i386:x86-64/i386/g' /usr/$T/lib/ldscripts/i386pep.x > "$work/pe32.x"

for bits in 64 32; do
  if [ $bits = 64 ]; then as="--64 --defsym W64=1"; rc="pe-x86-64"; ld="i386pep"; else as="--32"; rc="pe-i386"; ld="i386pe -T $work/pe32.x"; fi
  $T-as $as "$work/prog.s" -o "$work/prog$bits.o"
  $T-windres --preprocessor=cpp -F $rc "$work/res.rc" -O coff -o "$work/res$bits.o"
  $T-ld -m $ld -s --dynamicbase --subsystem windows -e start --no-insert-timestamp \
    -o pe$bits-icon3.exe "$work/prog$bits.o" "$work/res$bits.o"
done
$T-ld -m i386pep -s --dynamicbase --subsystem windows -e start --no-insert-timestamp \
  -o pe64-no-rsrc.exe "$work/prog64.o"

# A header checksum, computed as the image loader checks it.
python3 - pe32-icon3.exe <<'PY'
import struct, sys
b = bytearray(open(sys.argv[1], 'rb').read())
pe = struct.unpack_from('<I', b, 0x3C)[0]
at = pe + 24 + 64
struct.pack_into('<I', b, at, 0)
s = 0
for i in range(0, len(b), 2):
    s += b[i] | ((b[i + 1] << 8) if i + 1 < len(b) else 0)
    s = (s & 0xFFFF) + (s >> 16)
s = (s & 0xFFFF) + (s >> 16)
struct.pack_into('<I', b, at, s + len(b))
open(sys.argv[1], 'wb').write(b)
PY
