#!/usr/bin/env python3
"""Writes the images and property lists of the node-tree and scene fixtures (tests/fixtures/node_tree/,
tests/fixtures/scene/). The JSON files beside them are written by hand. Run from the repository root."""
import struct
import zlib
from pathlib import Path

RED, GREEN, BLUE, YELLOW = (255, 0, 0, 255), (0, 255, 0, 255), (0, 0, 255, 255), (255, 255, 0, 255)
CYAN, WHITE, MAGENTA = (0, 255, 255, 255), (255, 255, 255, 255), (255, 0, 255, 255)


def png(path, width, height, paint):
    """An RGBA PNG whose pixel (x, y), top row first, is paint(x, y)."""
    rows = b"".join(b"\0" + b"".join(bytes(paint(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    Path(path).write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows))
                           + chunk(b"IEND", b""))


def quadrants(w, h):
    return lambda x, y: (RED if x < w // 2 else GREEN) if y < h // 2 else (BLUE if x < w // 2 else YELLOW)


def plist(path, body):
    Path(path).write_text('<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0">\n<dict>\n' + body
                          + "</dict>\n</plist>\n")


def frame(name, x, y, w, h):
    return (f"        <key>{name}</key>\n        <dict>\n"
            f"            <key>x</key><integer>{x}</integer>\n            <key>y</key><integer>{y}</integer>\n"
            f"            <key>width</key><integer>{w}</integer>\n            <key>height</key><integer>{h}</integer>\n"
            f"            <key>originalWidth</key><integer>{w}</integer>\n"
            f"            <key>originalHeight</key><integer>{h}</integer>\n"
            "        </dict>\n")


def particles(texture):
    """A fountain of 12 particles with some spread, so that the seeded random numbers show."""
    reals = {"angle": 90, "angleVariance": 30, "duration": -1, "emitterType": 0, "gravityx": 0, "gravityy": -40,
             "maxParticles": 12, "particleLifespan": 1, "particleLifespanVariance": 0.2, "speed": 40,
             "speedVariance": 10, "startParticleSize": 4, "startParticleSizeVariance": 0, "finishParticleSize": 4,
             "startColorRed": 1, "startColorGreen": 0.5, "startColorBlue": 0, "startColorAlpha": 1,
             "finishColorRed": 1, "finishColorGreen": 1, "finishColorBlue": 0, "finishColorAlpha": 1,
             "sourcePositionVariancex": 2, "sourcePositionVariancey": 0, "blendFuncSource": 770,
             "blendFuncDestination": 771}
    body = "".join(f"  <key>{k}</key><real>{v}</real>\n" for k, v in reals.items())
    return body + f"  <key>textureFileName</key><string>{texture}</string>\n"


def main():
    tree = Path("tests/fixtures/node_tree")
    scene = Path("tests/fixtures/scene")
    tree.mkdir(parents=True, exist_ok=True)
    scene.mkdir(parents=True, exist_ok=True)

    png(tree / "a.png", 12, 8, quadrants(12, 8))
    png(tree / "b.png", 6, 6, lambda x, y: CYAN)
    png(tree / "sheet.png", 8, 4, lambda x, y: MAGENTA if x < 4 else WHITE)
    plist(tree / "sheet.plist", "    <key>frames</key>\n    <dict>\n" + frame("sheet_magenta.png", 0, 0, 4, 4)
          + frame("sheet_white.png", 4, 0, 4, 4) + "    </dict>\n")
    png(tree / "spark.png", 4, 4, lambda x, y: WHITE)
    plist(tree / "spark.plist", particles("spark.png"))

    png(scene / "hero.png", 16, 12, quadrants(16, 12))
    png(scene / "tree.png", 8, 8, lambda x, y: GREEN if y < 5 else (128, 64, 0, 255))
    png(scene / "spark.png", 4, 4, lambda x, y: WHITE)
    plist(scene / "fountain.plist", particles("spark.png"))


if __name__ == "__main__":
    main()
