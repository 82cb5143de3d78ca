#!/usr/bin/env python3
"""Writes the tile-map fixtures: TMX maps, external tilesets, tileset images and TGA map images.

tiles.png    32 x 16, eight 8 x 8 tiles (gids 1..8 of a tileset with first gid 1), each a solid colour with a
             white bar (2 rows x 5 columns) along the top edge from the left corner, so flips and turns show.
tiles32.png  128 x 64, the same eight tiles drawn at 32 x 32 (bar 8 rows x 20 columns).
iso_tiles.png 128 x 32, two 64 x 32 tiles (red, green).
golden.tmx   8 x 8 orthogonal map of 8-pixel tiles (64 x 64 pixels): a zlib ground, a gzip layer of turned and
             flipped tiles, and a hidden layer that must not show.
ortho.tmx    10 x 10 map of 32-pixel tiles with two tilesets (first gids 1 and 101), layers ground (zlib),
             hidden (gzip, invisible), top (20 x 5, gzip, gids 5 and 120) and plain (base64 after the gzip ones),
             properties at every level, tile properties, two object groups named alike, a polygon.
iso.tmx      4 x 4 isometric map of 64 x 32 tiles whose tileset is the external iso.tsx (first gid 5 given by
             the reference only), one layer with offset (1, 2).
hex.tmx      4 x 4 hexagonal map of 32-pixel tiles.
cycle.tmx    tileset references that never end (self.tsx names itself, loop_a.tsx and loop_b.tsx name each
             other) or go nowhere (missing.tsx), then an inline tileset with first gid 50.
short.tmx    a 4 x 4 layer whose data holds only 10 gids, then a sound 2 x 2 layer.
small.tmx    4 x 4 orthogonal map of 8-pixel tiles (32 x 32 pixels) for the script tests: map, layer, tile,
             group and object properties, a zlib ground and a plain base64 layer of marks, one object group.
map.tga      2 x 2, 24 bits, red values 0, 1, 2, 0 for cells (0,0), (1,0), (0,1), (1,1).
world.tga    30 x 20, 24 bits, every cell red 1.
map32.tga    2 x 2 with 32 bits per pixel (refused by the tile-map atlas).

Usage: tools/make_tmx_fixtures.py [output directory]   (default: tests/fixtures/tmx)
"""

import base64
import gzip
import os
import struct
import sys
import zlib

H, V, D = 0x80000000, 0x40000000, 0x20000000

COLOURS = [
    (220, 40, 40), (40, 200, 60), (50, 80, 230), (240, 220, 40),
    (200, 60, 200), (40, 200, 210), (240, 140, 30), (128, 128, 128),
]


def png_bytes(pixels):
    """pixels: rows of (r, g, b, a), top row first."""
    height, width = len(pixels), len(pixels[0])

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in pixels)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def tile_sheet(tile_w, tile_h, columns, rows, colours):
    bar_rows, bar_cols = max(1, tile_h // 4), max(1, tile_w * 5 // 8)
    pixels = [[(0, 0, 0, 255)] * (tile_w * columns) for _ in range(tile_h * rows)]
    for index, colour in enumerate(colours):
        x0, y0 = (index % columns) * tile_w, (index // columns) * tile_h
        for y in range(tile_h):
            for x in range(tile_w):
                marked = y < bar_rows and x < bar_cols
                pixels[y0 + y][x0 + x] = (255, 255, 255, 255) if marked else colour + (255,)
    return pixels


def tga_bytes(width, height, reds, depth=24):
    """reds: red value per cell, cell (x, y) at x + y * width with y = 0 the bottom row (stored first)."""
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, width, height, depth, 0)
    data = bytearray()
    for red in reds:
        data += bytes((7, 3, red)) if depth == 24 else bytes((7, 3, red, 255))  # stored as B, G, R(, A)
    return header + bytes(data)


def encode(gids, compression=None):
    raw = b"".join(struct.pack("<I", g) for g in gids)
    if compression == "zlib":
        raw = zlib.compress(raw, 9)
    elif compression == "gzip":
        raw = gzip.compress(raw, 9, mtime=0)
    return base64.b64encode(raw).decode("ascii")


def layer(name, width, height, gids, compression=None, extra="", properties=""):
    comp = ' compression="%s"' % compression if compression else ""
    return ('  <layer name="%s" width="%d" height="%d"%s>\n%s'
            '    <data encoding="base64"%s>\n      %s\n    </data>\n  </layer>\n'
            % (name, width, height, extra, properties, comp, encode(gids, compression)))


def golden_tmx():
    ground = [1 + (x + y) % 4 for y in range(8) for x in range(8)]
    deco = [0] * 64
    for (x, y), flags in {(1, 1): 0, (3, 1): H, (5, 1): V, (1, 3): D, (3, 3): D | H, (5, 3): D | V,
                          (1, 5): D | H | V, (3, 5): H | V}.items():
        deco[x + y * 8] = 5 | flags
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<map version="1.0" orientation="orthogonal" width="8" height="8" tilewidth="8" tileheight="8">\n'
            ' <tileset firstgid="1" name="tiles" tilewidth="8" tileheight="8">\n'
            '  <image source="tiles.png" width="32" height="16"/>\n'
            ' </tileset>\n'
            + layer("ground", 8, 8, ground, "zlib")
            + layer("deco", 8, 8, deco, "gzip")
            + layer("hidden", 8, 8, [8] * 64, "zlib", ' visible="0"')
            + '</map>\n')


def ortho_tmx():
    ground = [1 + (x + y) % 8 for y in range(10) for x in range(10)]
    top = [0] * 100
    top[0], top[21] = 5, 120
    plain = [3] * 100
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<map version="1.0" orientation="orthogonal" width="10" height="10" tilewidth="32" tileheight="32">\n'
            ' <properties>\n  <property name="title" value="ortho"/>\n  <property name="title" value="Ortho"/>\n'
            ' </properties>\n'
            ' <tileset firstgid="1" name="first" tilewidth="32" tileheight="32" spacing="0" margin="0">\n'
            '  <properties>\n   <property name="loose" value="in the map"/>\n  </properties>\n'
            '  <image source="tiles32.png" width="128" height="64"/>\n'
            '  <tile id="3">\n   <properties>\n    <property name="solid" value="1"/>\n   </properties>\n  </tile>\n'
            '  <property name="after" value="still the tile"/>\n'
            ' </tileset>\n'
            ' <tileset firstgid="101" name="second" tilewidth="32" tileheight="32">\n'
            '  <image source="tiles32.png" width="128" height="64"/>\n'
            ' </tileset>\n'
            + layer("ground", 10, 10, ground, "zlib",
                    properties='    <properties>\n     <property name="kind" value="floor"/>\n    </properties>\n')
            + layer("hidden", 10, 10, [2] * 100, "gzip", ' visible="0"')
            + layer("top", 20, 5, top, "gzip", ' opacity="0.5" visible="false"')
            + layer("plain", 10, 10, plain)
            + ' <objectgroup name="spawns" x="2" y="0">\n'
              '  <properties>\n   <property name="team" value="red"/>\n  </properties>\n'
              '  <object name="hero" type="player" x="10" y="32" width="32" height="32">\n'
              '   <properties>\n    <property name="hp" value="10"/>\n   </properties>\n'
              '  </object>\n'
              '  <property name="dropped" value="after the object"/>\n'
              '  <object name="hero" type="twin" x="40" y="0" width="8" height="8"/>\n'
              '  <object x="5" y="64"/>\n'
              '  <object name="fence" x="0" y="0">\n'
              '   <polygon points="0,0 32,0 32,-16"/>\n'
              '  </object>\n'
              ' </objectgroup>\n'
              ' <objectgroup name="spawns">\n  <object name="other" x="1" y="1"/>\n </objectgroup>\n'
              '</map>\n')


def iso_tmx():
    floor = [5 + (x + y) % 2 for y in range(4) for x in range(4)]
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<map version="1.0" orientation="isometric" width="4" height="4" tilewidth="64" tileheight="32">\n'
            ' <tileset firstgid="5" source="iso.tsx"/>\n'
            + layer("floor", 4, 4, floor, "zlib", ' x="1" y="2"')
            + '</map>\n')


ISO_TSX = ('<?xml version="1.0" encoding="UTF-8"?>\n'
           '<tileset name="iso" tilewidth="64" tileheight="32">\n'
           ' <image source="iso_tiles.png" width="128" height="32"/>\n'
           ' <tile id="1">\n  <properties>\n   <property name="water" value="yes"/>\n  </properties>\n </tile>\n'
           '</tileset>\n')


def hex_tmx():
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<map version="1.0" orientation="hexagonal" width="4" height="4" tilewidth="32" tileheight="32">\n'
            ' <tileset firstgid="1" name="hex" tilewidth="32" tileheight="32">\n'
            '  <image source="tiles32.png" width="128" height="64"/>\n'
            ' </tileset>\n'
            + layer("cells", 4, 4, [1] * 16)
            + '</map>\n')


def cycle_tmx():
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<map version="1.0" orientation="orthogonal" width="2" height="2" tilewidth="8" tileheight="8">\n'
            ' <tileset firstgid="1" source="self.tsx"/>\n'
            ' <tileset firstgid="20" source="loop_a.tsx"/>\n'
            ' <tileset firstgid="30" source="missing.tsx"/>\n'
            ' <tileset firstgid="50" name="inline" tilewidth="8" tileheight="8">\n'
            '  <image source="tiles.png" width="32" height="16"/>\n'
            ' </tileset>\n'
            + layer("only", 2, 2, [50, 51, 52, 53])
            + '</map>\n')


def short_tmx():
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<map version="1.0" orientation="orthogonal" width="4" height="4" tilewidth="8" tileheight="8">\n'
            ' <tileset firstgid="1" name="tiles" tilewidth="8" tileheight="8">\n'
            '  <image source="tiles.png" width="32" height="16"/>\n'
            ' </tileset>\n'
            + layer("short", 4, 4, [1] * 10, "zlib")
            + layer("sound", 2, 2, [1, 2, 3, 4])
            + '</map>\n')


def small_tmx():
    ground = [1 + (x + 2 * y) % 4 for y in range(4) for x in range(4)]
    marks = [0] * 16
    marks[3 + 3 * 4] = 6
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<map version="1.0" orientation="orthogonal" width="4" height="4" tilewidth="8" tileheight="8">\n'
            ' <properties>\n  <property name="title" value="small"/>\n </properties>\n'
            ' <tileset firstgid="1" name="tiles" tilewidth="8" tileheight="8">\n'
            '  <image source="tiles.png" width="32" height="16"/>\n'
            '  <tile id="2">\n   <properties>\n    <property name="kind" value="water"/>\n   </properties>\n'
            '  </tile>\n'
            ' </tileset>\n'
            + layer("ground", 4, 4, ground, "zlib",
                    properties='    <properties>\n     <property name="depth" value="1"/>\n    </properties>\n')
            + layer("marks", 4, 4, marks)
            + ' <objectgroup name="things">\n'
              '  <properties>\n   <property name="layer" value="top"/>\n  </properties>\n'
              '  <object name="chest" type="loot" x="8" y="16" width="8" height="8">\n'
              '   <properties>\n    <property name="gold" value="5"/>\n   </properties>\n'
              '  </object>\n'
              ' </objectgroup>\n'
              '</map>\n')


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join("tests", "fixtures", "tmx")
    os.makedirs(out_dir, exist_ok=True)
    files = {
        "tiles.png": png_bytes(tile_sheet(8, 8, 4, 2, COLOURS)),
        "tiles32.png": png_bytes(tile_sheet(32, 32, 4, 2, COLOURS)),
        "iso_tiles.png": png_bytes(tile_sheet(64, 32, 2, 1, COLOURS[:2])),
        "golden.tmx": golden_tmx().encode(),
        "ortho.tmx": ortho_tmx().encode(),
        "iso.tmx": iso_tmx().encode(),
        "iso.tsx": ISO_TSX.encode(),
        "hex.tmx": hex_tmx().encode(),
        "cycle.tmx": cycle_tmx().encode(),
        "self.tsx": b'<?xml version="1.0"?>\n<tileset source="self.tsx"/>\n',
        "loop_a.tsx": b'<?xml version="1.0"?>\n<tileset source="loop_b.tsx"/>\n',
        "loop_b.tsx": b'<?xml version="1.0"?>\n<tileset source="loop_a.tsx"/>\n',
        "short.tmx": short_tmx().encode(),
        "small.tmx": small_tmx().encode(),
        "map.tga": tga_bytes(2, 2, [0, 1, 2, 0]),
        "world.tga": tga_bytes(30, 20, [1] * 600),
        "map32.tga": tga_bytes(2, 2, [0, 1, 2, 0], depth=32),
    }
    for name, data in files.items():
        with open(os.path.join(out_dir, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
