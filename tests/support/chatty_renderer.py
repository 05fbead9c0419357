#!/usr/bin/env python3
"""Test support: stands in for a renderer that writes much on its standard error while its
picture is still coming on its standard output. It takes the size from +W<width> +H<height>,
writes the first half of a whole-size 24-bit TGA (each byte of row r is r % 256), then
ERROR_BYTES (default 1 MB) of messages on standard error, then the rest; the arguments it got
go to the file ARGUMENTS_FILE names, when it is set.

    chatty_renderer.py SWITCHES..."""
import os
import struct
import sys


def main():
    arguments = sys.argv[1:]
    if os.environ.get("ARGUMENTS_FILE"):
        with open(os.environ["ARGUMENTS_FILE"], "w") as out:
            out.write("\n".join(arguments) + "\n")
    width = next(int(a[2:]) for a in arguments if a.upper().startswith("+W"))
    height = next(int(a[2:]) for a in arguments if a.upper().startswith("+H"))
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, width, height, 24, 0x20)
    rows = [bytes([row % 256]) * (width * 3) for row in range(height)]
    picture = sys.stdout.buffer
    picture.write(header + b"".join(rows[: height // 2]))
    picture.flush()
    line = b"a message line that the renderer writes on its standard error\n"
    error_bytes = int(os.environ.get("ERROR_BYTES", "1000000"))
    sys.stderr.buffer.write((line * (error_bytes // len(line) + 1))[:error_bytes])
    sys.stderr.buffer.flush()
    picture.write(b"".join(rows[height // 2 :]))
    picture.flush()


if __name__ == "__main__":
    main()
