#!/usr/bin/python3
"""Writes the band files of one benchmark picture.

make_bands.py DIR WIDTH ROWS...

For each band (ROWS are the row counts of the bands, top to bottom) it writes two files:
DIR/band<n>.tga as a band render leaves it (the picture's header with the y-origin at the
band's start row and the full height, then only the band's rows) and DIR/plain<n>.tga, the
same rows as a TGA of their own (y-origin 0, height = the band's rows), for general tools.
It also writes DIR/whole.bin, a file of the glued picture's size, for cp.
"""
import os
import struct
import sys

CHUNK_ROWS = 64


def header(width, height, y_origin):
    # No image ID, no colour map, uncompressed true-colour, 24 bits, rows top to bottom.
    return struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, y_origin, width, height, 24, 0x20)


def write_rows(f, pattern, count, row_bytes):
    chunk = pattern * CHUNK_ROWS
    full, rest = divmod(count, CHUNK_ROWS)
    for _ in range(full):
        f.write(chunk)
    f.write(chunk[:rest * row_bytes])


def main():
    directory, width, rows = sys.argv[1], int(sys.argv[2]), [int(r) for r in sys.argv[3:]]
    height, row_bytes = sum(rows), width * 3
    start = 0
    for n, count in enumerate(rows, 1):
        pattern = os.urandom(row_bytes)
        with open(os.path.join(directory, f"band{n}.tga"), "wb") as f:
            f.write(header(width, height, start))
            write_rows(f, pattern, count, row_bytes)
        with open(os.path.join(directory, f"plain{n}.tga"), "wb") as f:
            f.write(header(width, count, 0))
            write_rows(f, pattern, count, row_bytes)
        start += count
    with open(os.path.join(directory, "whole.bin"), "wb") as f:
        f.write(header(width, height, 0))
        write_rows(f, os.urandom(row_bytes), height, row_bytes)


main()
