#!/usr/bin/env python3
"""Draws the tiny bitmap font of the bitmap-label tests: a 64 x 16 RGBA page and its .fnt description.

White glyphs on a transparent background, drawn pixel by pixel from the designs below ('#' is a pixel).
The description has a padding of 1,2,3,4, a line height of 10, two kerning pairs of -2 (A V and A B), a
glyph wider than its advance (W) and one character above 16 bits (0x1F600).

Usage: tools/make_bmfont_fixture.py [output directory]   (default: tests/fixtures/bmfont)
"""

import os
import struct
import sys
import zlib

WIDTH, HEIGHT = 64, 16

# character -> (x, y of the design's top-left in the page, x offset, y offset, x advance, design rows)
GLYPHS = {
    "A": (0, 0, 0, 1, 6, [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"]),
    "B": (6, 0, 0, 1, 6, ["####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."]),
    "V": (12, 0, 0, 1, 6, ["#...#", "#...#", "#...#", "#...#", ".#.#.", ".#.#.", "..#.."]),
    "a": (18, 2, 0, 3, 6, [".###.", "....#", ".####", "#...#", ".####"]),
    "b": (24, 0, 0, 1, 6, ["#....", "#....", "####.", "#...#", "#...#", "#...#", "####."]),
    "W": (30, 0, 0, 1, 10, ["#....#....#", "#....#....#", "#....#....#", "#...#.#...#",
                            ".#.#...#.#.", ".#.#...#.#.", "..#.....#.."]),
    "\U0001F600": (42, 0, 0, 1, 8, [".#####.", "#.....#", "#.#.#.#", "#.....#", "#.#.#.#", "#..#..#", ".#####."]),
}
SPACE_ADVANCE = 4


def draw_page():
    """RGBA rows, top row first."""
    pixels = [[(0, 0, 0, 0)] * WIDTH for _ in range(HEIGHT)]
    for x0, y0, _, _, _, design in GLYPHS.values():
        for row, line in enumerate(design):
            for col, mark in enumerate(line):
                if mark == "#":
                    pixels[y0 + row][x0 + col] = (255, 255, 255, 255)
    return pixels


def png_bytes(pixels):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in pixels)
    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def fnt_text(page_name):
    lines = [
        'info face="Tiny" size=10 bold=0 italic=0 charset="" unicode=1 stretchH=100 smooth=0 aa=1 '
        "padding=1,2,3,4 spacing=1,1",
        "common lineHeight=10 base=8 scaleW=%d scaleH=%d pages=1 packed=0" % (WIDTH, HEIGHT),
        'page id=0 file="%s"' % page_name,
        "chars count=%d" % (len(GLYPHS) + 1),
        "char id=32   x=0     y=0     width=0     height=0     xoffset=0     yoffset=0     xadvance=%d"
        "    page=0  chnl=15" % SPACE_ADVANCE,
    ]
    for char, (x0, y0, xoff, yoff, advance, design) in GLYPHS.items():
        lines.append("char id=%-5d x=%-5d y=%-5d width=%-5d height=%-5d xoffset=%-5d yoffset=%-5d "
                     "xadvance=%-5d page=0  chnl=15"
                     % (ord(char), x0, y0, len(design[0]), len(design), xoff, yoff, advance))
    lines += [
        "kernings count=2",
        "kerning first=65  second=86  amount=-2",
        "kerning first=65  second=66  amount=-2",
    ]
    return "\n".join(lines) + "\n"


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join("tests", "fixtures", "bmfont")
    os.makedirs(out_dir, exist_ok=True)
    with open(os.path.join(out_dir, "tiny.png"), "wb") as f:
        f.write(png_bytes(draw_page()))
    with open(os.path.join(out_dir, "tiny.fnt"), "w", newline="\n") as f:
        f.write(fnt_text("tiny.png"))


if __name__ == "__main__":
    main()
