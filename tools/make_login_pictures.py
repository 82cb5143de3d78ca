#!/usr/bin/env python3
"""Makes the start screen's pictures for the sample bundle in each screen size the start screen picks
from, the turning spinner (a ring with a gap) and the login button (a rounded bar).

The splash (Corvel_Splash) is the sample's own splash, as the menu screen shows it when the game starts:
the star and the game's title on the night blue. The background (Login_Bg) is light where the login
form's dark title and blue link stand and dark in a band at the bottom, under the update panel's white
lines; it carries the game's title at the top, above the login form. It says nothing of a tap: the start
screen says that a tap logs in itself, and only while it does, not while a login runs by itself. Rows
without text are alike, so the files stay small. The title is set in DejaVu Sans (a Debian font the
project installs, as the game's labels) by text_raster.py, the same bytes on every run.

Usage: tools/make_login_pictures.py [output directory]   (default: sample/res/images/login)
The sample bundle's generator (make_sample_bundle.py) calls it too.
"""

import math
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import text_raster  # noqa: E402

# suffix -> (width, height) in pixels: the screen modes the start screen tells apart, and the fallback.
SIZES = {
    "640": (640, 960),
    "1136": (640, 1136),
    "1024": (768, 1024),
    "2048": (1536, 2048),
    "320": (320, 480),
}
# base -> colour stops (fraction of the height from the top, colour).
BACKGROUNDS = {
    "Login_Bg": ((0.0, (238, 241, 248)), (0.72, (212, 217, 234)), (0.75, (44, 40, 86)), (1.0, (70, 44, 100))),
    "Corvel_Splash": ((0.0, (22, 30, 52)), (1.0, (22, 30, 52))),
}
# Suffixes of the tablet's screens; the others are phones.
TABLETS = ("1024", "2048")

LATIN_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"

TITLE = "VANTOR"
SPLASH_LINE = "a sample of the game client"

INK = (22, 30, 52)
LIGHT = (236, 240, 248)
DIM = (150, 162, 190)
GOLD = (255, 206, 84)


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


def font(path):
    if not os.path.exists(path):
        sys.exit("make_login_pictures: %s is missing (tools/install-deps.sh installs the fonts)" % path)
    return text_raster.Font(path)


def star_polygon(cx, cy, outer, inner=None, points=5):
    inner = inner if inner is not None else outer * 9.5 / 22  # the sprite sheet's star
    polygon = []
    for i in range(points * 2):
        r = outer if i % 2 == 0 else inner
        a = -math.pi / 2 + i * math.pi / points
        polygon.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return [polygon]


def text_centred(face, text, size, cx, cy):
    """The outlines of a line of text centred on (cx, cy): the middle of its capitals' height."""
    width = text_raster.text_width(face, text, size)
    polygons, _ = text_raster.text_polygons(face, text, size, cx - width / 2, cy + 0.36 * size)
    return polygons


def marks(base, suffix, width, height, latin):
    """(polygons, colour) drawn over the background, in the picture's pixels. Places are in points of
    the screen the picture is for (y from the top); a tablet's marks are half as large again."""
    tablet = suffix in TABLETS
    scale = width / (768 if tablet else 320)  # pixels per point
    points_high = height / scale
    k = 1.5 if tablet else 1.0
    middle = (768 if tablet else 320) / 2

    def at(x, y):
        return x * scale, y * scale

    out = []
    if base == "Corvel_Splash":
        # The menu screen's splash, laid out around the middle of the screen.
        cy = points_high / 2
        out.append((star_polygon(*at(middle, cy - 40 * k), 22 * k * scale), GOLD))
        out.append((text_centred(latin, TITLE, 32 * k * scale, *at(middle, cy + 5 * k)), LIGHT))
        out.append((text_centred(latin, SPLASH_LINE, 12 * k * scale, *at(middle, cy + 32 * k)), DIM))
    else:
        # The title above the login form, also while the form is lifted for the keyboard (a phone's
        # form title stands 90 points down, 32 when lifted; a tablet's form sheet is centred).
        top = 100 if tablet else 18
        size, star, gap = 22 * k, 8 * k, 8 * k
        title = text_raster.text_width(latin, TITLE, size * scale) / scale
        left = middle - (2 * star + gap + title) / 2
        out.append((star_polygon(*at(left + star, top), star * scale), GOLD))
        out.append((text_centred(latin, TITLE, size * scale, *at(left + 2 * star + gap + title / 2, top)), INK))
    return [(text_raster.filled(polygons), colour) for polygons, colour in out]


def picture(width, height, stops, overlays):
    """The gradient's rows with the overlays' coverage blended in their colours."""
    for y, row in enumerate(gradient(width, height, stops)):
        over = [(m, c) for m, c in overlays if m.top <= y < m.top + m.height]
        if not over:
            yield row
            continue
        row = bytearray(row)
        for mask, colour in over:
            cells = mask.rows[y - mask.top]
            for i, a in enumerate(cells):
                x = mask.left + i
                if a <= 0 or not 0 <= x < width:
                    continue
                a = min(a, 1.0)
                for c in range(3):
                    row[4 * x + c] = int(round(row[4 * x + c] * (1 - a) + colour[c] * a))
        yield bytes(row)


def write_all(out):
    os.makedirs(out, exist_ok=True)
    latin = font(LATIN_FONT)
    for base, stops in BACKGROUNDS.items():
        for suffix, (width, height) in SIZES.items():
            overlays = marks(base, suffix, width, height, latin)
            png(os.path.join(out, base + suffix + ".png"), width, height, picture(width, height, stops, overlays))
    png(os.path.join(out, "Login_Loading.png"), 48, 48, spinner(48))
    png(os.path.join(out, "Login_Btn.png"), 320, 88, button(320, 88))


def main():
    write_all(sys.argv[1] if len(sys.argv) > 1 else
              os.path.join(os.path.dirname(__file__), "..", "sample", "res", "images", "login"))


if __name__ == "__main__":
    main()
