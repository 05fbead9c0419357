#!/usr/bin/python3
"""Writes a band image for the glue tests: an 18-byte TGA header, then rows of pixels.

make_band.py OUT WIDTH HEIGHT START ROWS [field=value ...]

The rows are canvas rows START, START+1, ... (ROWS of them); each pixel's bytes are worked out
from its canvas row, column and channel, so two bands that hold the same canvas row hold the
same bytes and a misplaced row shows. Header fields can be overridden: id=, cmap=, type=,
depth=, desc=, xorigin=, seed= (changes every pixel), cut= (keep only the first N bytes of
the file), extra= (append N bytes of a partial row).
"""
import struct
import sys


def pixel_row(row, width, seed):
    return bytes((row * 7 + col * 3 + ch * 101 + seed * 31) % 256
                 for col in range(width) for ch in range(3))


def main():
    out, width, height, start, rows = sys.argv[1], *map(int, sys.argv[2:6])
    opts = dict(id=0, cmap=0, type=2, depth=24, desc=0x20, xorigin=0, seed=0, cut=-1, extra=0)
    for item in sys.argv[6:]:
        key, value = item.split("=")
        opts[key] = int(value, 0)
    header = struct.pack("<BBBHHBHhhhBB", opts["id"], opts["cmap"], opts["type"], 0, 0, 0,
                         opts["xorigin"], start, width, height, opts["depth"], opts["desc"])
    data = header + b"".join(pixel_row(start + k, width, opts["seed"]) for k in range(rows))
    data += pixel_row(start + rows, width, opts["seed"])[:opts["extra"]]
    if opts["cut"] >= 0:
        data = data[:opts["cut"]]
    with open(out, "wb") as f:
        f.write(data)


main()
