#!/usr/bin/python3
"""Cuts one band image out of a full-size picture, as a band render leaves it for the glue.

    cut_bands.py FULL.tga START END OUT.tga

FULL.tga is an uncompressed 24-bit TGA with an 18-byte header and no image ID or colour map
(as POV-Ray writes with +ft), rows in file order. OUT.tga gets FULL's header with the
y-origin set to START (the width and the full height stay), then only the rows START to
END - 1. Rows are counted from 0 in file order; END may not pass the picture's height.
"""
import struct
import sys

HEADER_SIZE = 18
Y_ORIGIN = 10


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    full, start, end, out = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
    with open(full, "rb") as f:
        picture = f.read()
    header = bytearray(picture[:HEADER_SIZE])
    id_length, colour_map_type, image_type = header[0], header[1], header[2]
    width, height = struct.unpack_from("<HH", header, 12)
    depth = header[16]
    if (id_length, colour_map_type, image_type, depth) != (0, 0, 2, 24):
        sys.exit(f"{full}: not an uncompressed 24-bit TGA without image ID and colour map")
    if not 0 <= start <= end <= height:
        sys.exit(f"{full}: rows {start} to {end} are not inside its {height} rows")
    row_bytes = width * 3
    if len(picture) < HEADER_SIZE + row_bytes * height:
        sys.exit(f"{full}: holds fewer than its {height} rows")
    struct.pack_into("<H", header, Y_ORIGIN, start)
    rows = picture[HEADER_SIZE + start * row_bytes:HEADER_SIZE + end * row_bytes]
    with open(out, "wb") as f:
        f.write(bytes(header) + rows)


main()
