#!/usr/bin/env python3
"""Writes player.ico, the player's default window icon: a page with a folded
corner in 16, 32 and 48 pixels (32-bit images with their AND masks)."""
import struct, sys

def image(w):
    rows = []
    for y in range(w - 1, -1, -1):  # bottom-up rows
        row = b''
        for x in range(w):
            m = w // 8
            fold = w - 1 - m * 2
            inside = m <= x < w - m and 0 <= y < w
            corner = x - (w - m) + (w - 1 - y) + m * 2 > 0 if inside else False
            if not inside or (x > fold and (w - 1 - y) < m * 2 and corner):
                row += bytes([0, 0, 0, 0])
            elif w - 1 - y > w // 3 and (w - 1 - y) % 4 == 0 and m + 2 <= x < w - m - 2:
                row += bytes([0x90, 0x50, 0x20, 0xFF])  # text lines
            else:
                row += bytes([0xF8, 0xF4, 0xF0, 0xFF])
        rows.append(row)
    hdr = struct.pack('<IiiHHIIiiII', 40, w, 2 * w, 1, 32, 0, 0, 0, 0, 0, 0)
    mask = b'\0' * (((w + 31) // 32) * 4 * w)
    return hdr + b''.join(rows) + mask

sizes = [16, 32, 48]
imgs = [image(w) for w in sizes]
out = struct.pack('<HHH', 0, 1, len(imgs))
off = 6 + 16 * len(imgs)
data = b''
for w, im in zip(sizes, imgs):
    out += struct.pack('<BBBBHHII', w, w, 0, 0, 1, 32, len(im), off + len(data))
    data += im
open(sys.argv[1] if len(sys.argv) > 1 else 'player.ico', 'wb').write(out + data)
