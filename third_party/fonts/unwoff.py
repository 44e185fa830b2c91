#!/usr/bin/env python3
"""Unwraps a WOFF 1.0 file into the TrueType/OpenType font it carries.

WOFF stores the font's own tables, each zlib-compressed when that helps; this
puts the same tables back into a plain sfnt file, byte for byte.
Usage: unwoff.py in.woff out.ttf
"""
import struct
import sys
import zlib


def unwoff(data: bytes) -> bytes:
    (sig, flavor, _length, num_tables, _res, _total, _maj, _min,
     _mo, _ml, _mol, _po, _pl) = struct.unpack(">4sIIHHIHHIIIII", data[:44])
    if sig != b"wOFF":
        raise ValueError("not a WOFF 1.0 file")
    tables = []
    for i in range(num_tables):
        tag, off, comp, orig, checksum = struct.unpack(">4sIIII", data[44 + 20 * i:64 + 20 * i])
        raw = data[off:off + comp]
        body = zlib.decompress(raw) if comp < orig else raw
        if len(body) != orig:
            raise ValueError("table %r has the wrong length" % tag)
        tables.append((tag, checksum, body))
    tables.sort(key=lambda t: t[0])
    n = len(tables)
    power = 1
    log2 = 0
    while power * 2 <= n:
        power *= 2
        log2 += 1
    out = bytearray(struct.pack(">IHHHH", flavor, n, power * 16, log2, n * 16 - power * 16))
    offset = 12 + 16 * n
    records = bytearray()
    bodies = bytearray()
    for tag, checksum, body in tables:
        records += struct.pack(">4sIII", tag, checksum, offset + len(bodies), len(body))
        bodies += body
        bodies += b"\0" * ((4 - len(body) % 4) % 4)
    return bytes(out + records + bodies)


if __name__ == "__main__":
    with open(sys.argv[1], "rb") as f:
        font = unwoff(f.read())
    with open(sys.argv[2], "wb") as f:
        f.write(font)
