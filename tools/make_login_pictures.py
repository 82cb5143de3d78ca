#!/usr/bin/env python3
"""Makes the start screen's pictures for the sample bundle: the background and the splash in each screen
size the start screen picks from (vertical gradients, rows alike, so the files stay small), the turning
spinner (a ring with a gap) and the login button (a rounded bar).

Usage: tools/make_login_pictures.py [output directory]   (default: sample/res/images/login)
The sample bundle's generator (make_sample_bundle.py) calls it too.
"""

import math
import os
import struct
import sys
import zlib

# suffix -> (width, height) in pixels: the screen modes the start screen tells apart, and the fallback.
SIZES = {
    "640": (640, 960),
    "1136": (640, 1136),
    "1024": (768, 1024),
    "2048": (1536, 2048),
    "320": (320, 480),
}
# base -> colour stops (fraction of the height from the top, colour). The login form's dark text and blue
# link stand on the light upper part; the update panel's white lines on the dark band at the bottom.
BACKGROUNDS = {
    "Login_Bg": ((0.0, (238, 241, 248)), (0.72, (212, 217, 234)), (0.75, (44, 40, 86)), (1.0, (70, 44, 100))),
    "Corvel_Splash": ((0.0, (240, 240, 236)), (1.0, (200, 206, 214))),
}


def png(path, width, height, rows):
    """Writes RGBA rows (each a bytes of width * 4) as PNG; a row equal to the one above is stored with
    the Up filter, so uniform rows cost almost nothing."""
    raw = bytearray()
    previous = None
    for row in rows:
        if row == previous:
            raw += b"\x02" + bytes(len(row))
        else:
            raw += b"\x00" + row
        previous = row

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    temporary = path + ".tmp"
    with open(temporary, "wb") as out:
        out.write(data)
    os.replace(temporary, path)


def gradient(width, height, stops):
    for y in range(height):
        t = y / max(1, height - 1)
        (t0, top), (t1, bottom) = next((a, b) for a, b in zip(stops, stops[1:]) if t <= b[0])
        f = (t - t0) / (t1 - t0)
        colour = bytes(int(round(a + (b - a) * f)) for a, b in zip(top, bottom)) + b"\xff"
        yield colour * width


def spinner(side):
    centre = (side - 1) / 2
    outer, inner = side / 2 - 1, side / 2 - side / 6
    for y in range(side):
        row = bytearray()
        for x in range(side):
            r = math.hypot(x - centre, y - centre)
            angle = (math.degrees(math.atan2(y - centre, x - centre)) + 360) % 360
            on = inner <= r <= outer and angle > 45
            # The ring fades in along its turn, so the turning shows.
            alpha = int(255 * (angle - 45) / 315) if on else 0
            row += bytes((255, 255, 255, alpha))
        yield bytes(row)


def button(width, height):
    radius = height / 2
    for y in range(height):
        row = bytearray()
        for x in range(width):
            cx = min(max(x, radius), width - radius)
            inside = math.hypot(x - cx, y - radius) <= radius - 0.5
            shade = 1.0 - 0.25 * y / height
            row += bytes((int(236 * shade), int(132 * shade), int(32 * shade), 255)) if inside else bytes(4)
        yield bytes(row)


def write_all(out):
    os.makedirs(out, exist_ok=True)
    for base, stops in BACKGROUNDS.items():
        for suffix, (width, height) in SIZES.items():
            png(os.path.join(out, base + suffix + ".png"), width, height, gradient(width, height, stops))
    png(os.path.join(out, "Login_Loading.png"), 48, 48, spinner(48))
    png(os.path.join(out, "Login_Btn.png"), 320, 88, button(320, 88))


def main():
    write_all(sys.argv[1] if len(sys.argv) > 1 else
              os.path.join(os.path.dirname(__file__), "..", "sample", "res", "images", "login"))


if __name__ == "__main__":
    main()
