#!/usr/bin/env python3
"""Writes the two small Windows metafiles the picture tests load.

Both are 64 x 48 pixels at 96 pixels per inch: a red picture whose top right
quarter (x 32..63, y 0..23) is blue (WMF) or green (EMF).

    python3 make-metafile-fixtures.py   # writes red-blue-64x48.wmf and red-green-64x48.emf here
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def colorref(r, g, b):
    return r | (g << 8) | (b << 16)


def wmf():
    records = []

    def rec(function, *words, fmt=None):
        params = struct.pack(fmt, *words) if fmt else b"".join(struct.pack("<h", w) for w in words)
        size_words = 3 + len(params) // 2
        records.append(struct.pack("<IH", size_words, function) + params)

    rec(0x020B, 0, 0)                      # SETWINDOWORG y, x
    rec(0x020C, 48, 64)                    # SETWINDOWEXT y, x
    rec(0x02FA, 5, 0, 0, 0, fmt="<HhhI")   # CREATEPENINDIRECT PS_NULL -> object 0
    rec(0x012D, 0)                         # SELECTOBJECT 0
    rec(0x02FC, 0, colorref(255, 0, 0), 0, fmt="<HIH")  # CREATEBRUSHINDIRECT red -> object 1
    rec(0x012D, 1)
    rec(0x041B, 48, 64, 0, 0)              # RECTANGLE bottom, right, top, left
    rec(0x01F0, 1)                         # DELETEOBJECT 1
    rec(0x02FC, 0, colorref(0, 0, 255), 0, fmt="<HIH")  # blue -> object 1
    rec(0x012D, 1)
    rec(0x041B, 24, 64, 0, 32)
    rec(0x0000)                            # EOF
    body = b"".join(records)
    max_record = max(len(r) for r in records) // 2
    header = struct.pack("<HHHIHIH", 1, 9, 0x0300, (18 + len(body)) // 2, 2, max_record, 0)
    placeable = struct.pack("<IHhhhhHI", 0x9AC6CDD7, 0, 0, 0, 64, 48, 96, 0)
    checksum = 0
    for (w,) in struct.iter_unpack("<H", placeable):
        checksum ^= w
    return placeable + struct.pack("<H", checksum) + header + body


def emf():
    records = []

    def rec(kind, payload=b""):
        records.append(struct.pack("<II", kind, 8 + len(payload)) + payload)

    rec(37, struct.pack("<I", 0x80000008))                          # SELECTOBJECT NULL_PEN
    rec(39, struct.pack("<IIII", 1, 0, colorref(255, 0, 0), 0))     # CREATEBRUSHINDIRECT red -> 1
    rec(37, struct.pack("<I", 1))
    rec(43, struct.pack("<iiii", 0, 0, 64, 48))                    # RECTANGLE
    rec(39, struct.pack("<IIII", 2, 0, colorref(0, 255, 0), 0))     # green -> 2
    rec(37, struct.pack("<I", 2))
    rec(43, struct.pack("<iiii", 32, 0, 64, 24))
    rec(14, struct.pack("<III", 0, 16, 20))                         # EOF
    body = b"".join(records)
    header_size = 88
    total = header_size + len(body)
    header = struct.pack(
        "<II4i4iIIIIHHIIIiiii",
        1, header_size,
        0, 0, 63, 47,                 # bounds, pixels, inclusive
        0, 0, 1693, 1270,             # frame, 0.01 mm (64 x 48 pixels at 96 per inch)
        0x464D4520, 0x10000, total, len(records) + 1, 3, 0,
        0, 0, 0,                      # description, palette
        1024, 768, 271, 203,          # reference device: pixels and millimetres (about 96 per inch)
    )
    return header + body


if __name__ == "__main__":
    with open(os.path.join(HERE, "red-blue-64x48.wmf"), "wb") as f:
        f.write(wmf())
    with open(os.path.join(HERE, "red-green-64x48.emf"), "wb") as f:
        f.write(emf())
