#!/usr/bin/env python3
"""Draws the 12 x 12 RGBA image of the nine-slice tests: a 3 x 3 grid of 4 x 4 blocks, each its own colour,
so that a picture shows where every part of the cut went.

Corners: red (top left), green (top right), blue (bottom left), white (bottom right). Edges: yellow (top),
orange (bottom), magenta (left), purple (right). Centre: cyan.

Usage: tools/make_nine_slice_fixture.py [output file]   (default: tests/fixtures/controls/nine_slice.png)
"""

import struct
import sys
import zlib

BLOCKS = {
    (0, 0): (255, 0, 0), (1, 0): (255, 255, 0), (2, 0): (0, 255, 0),
    (0, 1): (255, 0, 255), (1, 1): (0, 255, 255), (2, 1): (128, 0, 255),
    (0, 2): (0, 0, 255), (1, 2): (255, 128, 0), (2, 2): (255, 255, 255),
}


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "tests/fixtures/controls/nine_slice.png"
    rows = b"".join(b"\x00" + b"".join(bytes(BLOCKS[(x // 4, y // 4)] + (255,)) for x in range(12))
                    for y in range(12))
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 12, 12, 8, 6, 0, 0, 0))
           + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
    with open(out, "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main()
