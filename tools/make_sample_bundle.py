#!/usr/bin/env python3
"""Makes every asset of the sample bundle in sample/ (the bundle `vantor` runs by default).

One entry for all of them, deterministic: the same bytes on every run, so the generated files are
committed and a change shows up as a diff. Pure Python (zlib, struct, math): no imaging library; the
start screen's pictures set their text from the fonts tools/install-deps.sh installs (text_raster.py).

Written, below the bundle root:
  Info.plist                       channel, messaging id and analytics key the launch reads; the
                                   developer layer's server (make run points it at its stand-in),
                                   game code, site, platform and payment delegates, the start
                                   screen's splash and its progress texts
  res/version                      the resource version the developer layer copies to the documents
  res/images/bg_tile.png           the background tile the tiled background layer repeats
  res/images/ui.png, ui.plist      the sprite sheet: buttons, cards, pets, slider parts, dial back
  res/images/dial.png              the image the fan sprite cuts into a pie
  res/images/gallery_1..3.png      the gallery's pictures
  res/fonts/clock.png, clock.fnt   the bitmap font of the clock (digits and ':')
  res/sound/btn/1.wav              the button sound (sound number 1)
  res/data/pets.csv                the pets table
  res/data/release.txt             the release note of the menu's release line
  res/anim/hero.sam, .plist, .png  an animation in sprite-sheet mode (sections "idle" and "jump")
  res/anim/orb.sam, orb_*.png      an animation in texture mode (sections "spin" and "pulse")
  res/ccb/menu.ccbi                the menu screen of the first visual editor
  Info-publisher.plist, Info-appstore.plist, InAppStore.plist, TZMG*Resources.bundle/
                                   the publisher variant (make_publisher_variant.py)

Usage: tools/make_sample_bundle.py [bundle root]   (default: sample/ beside tools/)
The scripts under res/scripts/ are written by hand and are not touched.
"""

import concurrent.futures
import itertools
import math
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_fps_glyphs  # noqa: E402  the digit designs
import make_keyanim  # noqa: E402  the one writer of the animation format
import make_login_pictures  # noqa: E402  the start screen's pictures
import make_publisher_variant  # noqa: E402  the publisher build's settings and the SDK's pictures

# ---------------------------------------------------------------------------------------------------
# Palette

NAVY = (22, 30, 52)
NAVY_LINE = (34, 47, 80)
TEAL = (64, 196, 190)
GOLD = (255, 206, 84)
CORAL = (255, 112, 96)
LEAF = (120, 200, 90)
SKY = (110, 170, 255)
WHITE = (255, 255, 255)
INK = (20, 24, 36)


def clamp01(v):
    return 0.0 if v < 0 else 1.0 if v > 1 else v


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


# ---------------------------------------------------------------------------------------------------
# A small raster: straight-alpha RGBA floats, shapes drawn from signed distances (one pixel of
# anti-aliasing at the edge).

class Canvas:
    def __init__(self, width, height, fill=(0, 0, 0, 0)):
        self.w, self.h = width, height
        self.px = [[list(map(float, fill)) for _ in range(width)] for _ in range(height)]

    def shape(self, distance, colour, box=None, opacity=1.0):
        """Fills where distance(x, y) < 0; colour is an (r, g, b) or a function of (x, y) giving one. Each
        pixel the edge covers takes the colour over what it holds (straight alpha)."""
        x0, y0, x1, y1 = box if box else (0, 0, self.w, self.h)
        # A shape's own box (bounded) leaves out only pixels it does not reach: the same bytes, sooner.
        own = getattr(distance, 'box', None)
        if own:
            x0, y0, x1, y1 = max(x0, own[0]), max(y0, own[1]), min(x1, own[2]), min(y1, own[3])
        painted = callable(colour)
        if not painted:
            rgb, weight = colour, colour[3] / 255.0 if len(colour) > 3 else 1.0
        xs = range(max(0, int(x0) - 1), min(self.w, int(math.ceil(x1)) + 1))
        for y in range(max(0, int(y0) - 1), min(self.h, int(math.ceil(y1)) + 1)):
            row, cy = self.px[y], y + 0.5
            for x in xs:
                cx = x + 0.5
                coverage = 0.5 - distance(cx, cy)
                if coverage <= 0:
                    continue
                if coverage > 1:
                    coverage = 1.0
                if painted:
                    rgb = colour(cx, cy)
                    weight = rgb[3] / 255.0 if len(rgb) > 3 else 1.0
                src_a = coverage * opacity * weight
                if src_a <= 0:
                    continue
                p = row[x]
                dst_a = p[3] / 255.0
                out_a = src_a + dst_a * (1 - src_a)
                if out_a <= 0:
                    continue
                p[0] = (rgb[0] * src_a + p[0] * dst_a * (1 - src_a)) / out_a
                p[1] = (rgb[1] * src_a + p[1] * dst_a * (1 - src_a)) / out_a
                p[2] = (rgb[2] * src_a + p[2] * dst_a * (1 - src_a)) / out_a
                p[3] = out_a * 255.0

    def paste(self, other, ox, oy):
        for y in range(other.h):
            for x in range(other.w):
                p = other.px[y][x]
                self.px[oy + y][ox + x] = list(p)

    def png(self):
        def chunk(kind, data):
            body = kind + data
            return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xFFFFFFFF)

        rows = []
        for row in self.px:
            try:
                data = bytes(map(round, itertools.chain.from_iterable(row)))
            except ValueError:  # a channel beyond 0..255 before it is clamped
                data = bytes(min(255, max(0, round(c))) for p in row for c in p)
            rows.append(b'\x00' + data)
        header = struct.pack('>IIBBBBB', self.w, self.h, 8, 6, 0, 0, 0)
        return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(b''.join(rows), 9))
                + chunk(b'IEND', b''))


def bounded(distance, x0, y0, x1, y1):
    """The distance function with its shape's extent (x0, y0)-(x1, y1), half a pixel beyond which the
    distance is at least 0.5 and the edge covers nothing: Canvas.shape visits only that box, widened by a
    further pixel against rounding."""
    distance.box = (x0 - 1.5, y0 - 1.5, x1 + 1.5, y1 + 1.5)
    return distance


def circle(cx, cy, r):
    return bounded(lambda x, y: math.hypot(x - cx, y - cy) - r, cx - r, cy - r, cx + r, cy + r)


def ellipse(cx, cy, rx, ry):
    # Scaled distance: exact on the axes, close enough for soft shapes.
    k = min(rx, ry)
    # The distance grows by k / rx for each pixel beyond the ellipse along x, and k / ry along y.
    gx, gy = rx * (1 + 0.5 / k) - 0.5, ry * (1 + 0.5 / k) - 0.5
    return bounded(lambda x, y: (math.hypot((x - cx) / rx, (y - cy) / ry) - 1) * k, cx - gx, cy - gy, cx + gx,
                   cy + gy)


def rounded_rect(x0, y0, x1, y1, r):
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - r, (y1 - y0) / 2 - r

    def d(x, y):
        qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
        # hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r, taken apart: the same values, where
        # only a corner needs the hypotenuse.
        if qx > 0 and qy > 0:
            return math.hypot(qx, qy) - r
        return (qx if qx > qy else qy) - r
    return bounded(d, x0, y0, x1, y1)


def ring(cx, cy, r, width):
    outer = r + width / 2
    return bounded(lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - width / 2, cx - outer, cy - outer,
                   cx + outer, cy + outer)


def polygon(points):
    """Signed distance to a closed polygon (negative inside)."""
    def d(x, y):
        best = float('inf')
        inside = False
        n = len(points)
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[(i + 1) % n]
            ex, ey = bx - ax, by - ay
            t = clamp01(((x - ax) * ex + (y - ay) * ey) / (ex * ex + ey * ey))
            best = min(best, math.hypot(x - ax - ex * t, y - ay - ey * t))
            if (ay > y) != (by > y) and x < ax + (y - ay) * ex / (ey or 1e-9):
                inside = not inside
        return -best if inside else best
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    return bounded(d, min(xs), min(ys), max(xs), max(ys))


def vertical(top, bottom, y0, y1):
    return lambda x, y: mix(top, bottom, clamp01((y - y0) / max(1, y1 - y0)))


def star(cx, cy, outer, inner, points=5):
    pts = []
    for i in range(points * 2):
        r = outer if i % 2 == 0 else inner
        a = -math.pi / 2 + i * math.pi / points
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return polygon(pts)


# ---------------------------------------------------------------------------------------------------
# Images

def background_tile():
    """128 x 128, seamless: a diamond lattice with a dot in each cell."""
    c = Canvas(128, 128, NAVY + (255,))

    def lattice(x, y):
        u = (x + y) % 64
        v = (x - y) % 64
        return min(min(u, 64 - u), min(v, 64 - v)) - 0.9
    c.shape(lattice, NAVY_LINE)
    for cx, cy in ((32, 0), (32, 64), (32, 128), (0, 32), (64, 32), (128, 32), (0, 96), (64, 96), (128, 96),
                   (96, 0), (96, 64), (96, 128)):
        c.shape(circle(cx, cy, 2.2), (48, 64, 104), (cx - 4, cy - 4, cx + 4, cy + 4))
    return c


def button(pressed):
    w, h = 400, 88
    c = Canvas(w, h)
    top, bottom = ((36, 92, 160), (26, 66, 124)) if pressed else ((72, 146, 226), (40, 98, 184))
    c.shape(rounded_rect(1, 1, w - 1, h - 1, 24), (150, 205, 255) if not pressed else (90, 140, 210))
    c.shape(rounded_rect(4, 4, w - 4, h - 4, 21), vertical(top, bottom, 4, h - 4))
    if not pressed:  # a soft highlight across the top half
        c.shape(rounded_rect(10, 7, w - 10, h / 2, 16), (255, 255, 255, 34))
    return c


def card():
    w, h = 200, 260
    c = Canvas(w, h)
    c.shape(rounded_rect(1, 1, w - 1, h - 1, 26), (96, 128, 190))
    c.shape(rounded_rect(4, 4, w - 4, h - 4, 23), vertical((52, 68, 112), (36, 46, 80), 4, h - 4))
    return c


def slider_part(colour, alpha):
    c = Canvas(16, 96)
    c.shape(rounded_rect(0, 0, 16, 96, 8), colour + (alpha,))
    return c


def dial_back():
    c = Canvas(160, 160)
    c.shape(circle(80, 80, 78), (34, 44, 74))
    c.shape(ring(80, 80, 72, 3), (70, 90, 140))
    return c


def dial():
    """The fan sprite's image: a warm disc with a rim, cut into a pie at run time."""
    c = Canvas(160, 160)

    def warm(x, y):
        t = clamp01(math.hypot(x - 64, y - 56) / 100)
        return mix((255, 226, 120), (250, 140, 60), t)
    c.shape(circle(80, 80, 72), warm)
    c.shape(ring(80, 80, 66, 2.5), (255, 246, 210, 150))
    return c


def pet(index):
    """Four round creatures, each in its own colour with its own ears."""
    colours = [CORAL, SKY, LEAF, GOLD]
    body = colours[index]
    c = Canvas(120, 120)
    if index == 0:    # flame tuft
        c.shape(polygon([(48, 30), (60, 4), (72, 30)]), mix(body, WHITE, 0.2))
    elif index == 1:  # fin
        c.shape(ellipse(60, 26, 10, 18), mix(body, WHITE, 0.25))
    elif index == 2:  # leaf ears
        c.shape(ellipse(36, 30, 10, 20), mix(body, INK, 0.2))
        c.shape(ellipse(84, 30, 10, 20), mix(body, INK, 0.2))
    else:             # antenna spark
        c.shape(rounded_rect(57, 8, 63, 34, 3), mix(body, INK, 0.3))
        c.shape(star(60, 10, 10, 4), WHITE)
    c.shape(ellipse(60, 110, 36, 6), (0, 0, 0, 70))
    c.shape(ellipse(60, 68, 44, 40), vertical(mix(body, WHITE, 0.25), body, 28, 108))
    for ex in (44, 76):
        c.shape(ellipse(ex, 62, 8, 10), WHITE)
        c.shape(circle(ex + 1, 64, 4.5), INK)
        c.shape(circle(ex + 3, 61, 1.6), WHITE)
    c.shape(ellipse(60, 84, 7, 3.5), mix(body, INK, 0.45))
    return c


def star_image():
    c = Canvas(48, 48)
    c.shape(star(24, 25, 22, 9.5), GOLD)
    return c


def gallery_picture(index):
    """Three small landscapes: dawn, day and night."""
    w, h = 400, 240
    skies = [((255, 170, 120), (120, 90, 170)), ((120, 190, 255), (220, 240, 255)), ((16, 20, 50), (50, 60, 120))]
    hills = [((90, 70, 120), (60, 50, 90)), ((90, 170, 90), (60, 130, 70)), ((30, 40, 70), (20, 26, 50))]
    c = Canvas(w, h)
    c.shape(rounded_rect(0, 0, w, h, 18), vertical(skies[index][0], skies[index][1], 0, h))
    if index == 2:
        for i in range(24):  # a fixed scatter of stars
            sx = (i * 97 + 31) % (w - 20) + 10
            sy = (i * 53 + 17) % 120 + 10
            c.shape(circle(sx, sy, 1.2 + (i % 3) * 0.5), (255, 255, 230), (sx - 3, sy - 3, sx + 3, sy + 3))
        c.shape(circle(300, 60, 22), (245, 240, 210))
        c.shape(circle(310, 54, 20), skies[index][0])
    else:
        c.shape(circle(300 if index == 1 else 90, 70 if index == 1 else 150, 30), GOLD if index == 1 else (255, 230, 160))
    clip = rounded_rect(0, 0, w, h, 18)
    for k, (base, amp, colour) in enumerate(((170, 30, hills[index][0]), (200, 22, hills[index][1]))):
        def hill(x, y, base=base, amp=amp, k=k):
            return max(base - amp * math.sin(x / (60 + 30 * k) + k * 2) - y, clip(x, y))
        c.shape(hill, colour)
    return c


# ---------------------------------------------------------------------------------------------------
# Sprite sheets (property lists in the format-2 layout the frame cache reads)

def pack(frames, width, height):
    """Places frames (name, canvas) in rows, left to right; returns the sheet and the rectangles."""
    sheet = Canvas(width, height)
    rects = {}
    x = y = row_h = 0
    for name, c in frames:
        if x + c.w > width:
            x, y, row_h = 0, y + row_h + 2, 0
        if y + c.h > height:
            raise ValueError('sheet too small for %s' % name)
        sheet.paste(c, x, y)
        rects[name] = (x, y, c.w, c.h)
        x += c.w + 2
        row_h = max(row_h, c.h)
    return sheet, rects


def sheet_plist(texture_name, rects, width, height):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
             '<plist version="1.0">', '<dict>', '    <key>frames</key>', '    <dict>']
    for name in sorted(rects):
        x, y, w, h = rects[name]
        lines += ['        <key>%s</key>' % name, '        <dict>',
                  '            <key>frame</key><string>{{%d,%d},{%d,%d}}</string>' % (x, y, w, h),
                  '            <key>offset</key><string>{0,0}</string>',
                  '            <key>rotated</key><false/>',
                  '            <key>sourceColorRect</key><string>{{0,0},{%d,%d}}</string>' % (w, h),
                  '            <key>sourceSize</key><string>{%d,%d}</string>' % (w, h),
                  '        </dict>']
    lines += ['    </dict>', '    <key>metadata</key>', '    <dict>',
              '        <key>format</key><integer>2</integer>',
              '        <key>size</key><string>{%d,%d}</string>' % (width, height),
              '        <key>textureFileName</key><string>%s</string>' % texture_name,
              '    </dict>', '</dict>', '</plist>']
    return '\n'.join(lines) + '\n'


# ---------------------------------------------------------------------------------------------------
# Bitmap font: chunky digits for the clock, 5 x 7 designs drawn at 4 pixels a dot with a dark outline.

# The digits are the frame-rate display's designs (one set of 5 x 7 digits in the project).
DIGITS = {ch: make_fps_glyphs.GLYPHS[ch] for ch in '0123456789'}
DIGITS[':'] = ['.', '.', '#', '.', '#', '.', '.']
DOT = 4
PAD = 2  # outline room around every glyph


def clock_font():
    cells = []
    for ch, design in DIGITS.items():
        gw = len(design[0]) * DOT + 2 * PAD
        gh = len(design) * DOT + 2 * PAD
        g = Canvas(gw, gh)
        dots = [(c, r) for r, line in enumerate(design) for c, m in enumerate(line) if m == '#']
        for c, r in dots:  # outline first, then the face
            x, y = PAD + c * DOT, PAD + r * DOT
            g.shape(rounded_rect(x - 2, y - 2, x + DOT + 2, y + DOT + 2, 2), INK + (230,), (x - 3, y - 3, x + DOT + 3, y + DOT + 3))
        for c, r in dots:
            x, y = PAD + c * DOT, PAD + r * DOT
            g.shape(rounded_rect(x, y, x + DOT, y + DOT, 0.8), vertical((255, 250, 220), GOLD, PAD, gh - PAD),
                    (x - 1, y - 1, x + DOT + 1, y + DOT + 1))
        cells.append((ch, g))
    page, rects = pack(cells, 256, 128)
    line_height = 7 * DOT + 2 * PAD + 4
    lines = ['info face="Clock" size=%d bold=0 italic=0 charset="" unicode=1 stretchH=100 smooth=1 aa=1 '
             'padding=0,0,0,0 spacing=2,2' % line_height,
             'common lineHeight=%d base=%d scaleW=256 scaleH=128 pages=1 packed=0' % (line_height, 7 * DOT + PAD),
             'page id=0 file="clock.png"',
             'chars count=%d' % (len(cells) + 1),
             'char id=32   x=0     y=0     width=0     height=0     xoffset=0     yoffset=0     xadvance=%d'
             '    page=0  chnl=15' % (3 * DOT)]
    for ch, _ in cells:
        x, y, w, h = rects[ch]
        lines.append('char id=%-5d x=%-5d y=%-5d width=%-5d height=%-5d xoffset=0     yoffset=0     '
                     'xadvance=%-5d page=0  chnl=15' % (ord(ch), x, y, w, h, w - PAD))
    return page, '\n'.join(lines) + '\n'


# ---------------------------------------------------------------------------------------------------
# Button sound: a short two-tone click, 22050 Hz mono 16-bit PCM.

def click_wav():
    rate, seconds = 22050, 0.09
    n = int(rate * seconds)
    samples = []
    for i in range(n):
        t = i / rate
        f = 1400 if t < 0.03 else 900
        env = math.exp(-t * 45) * min(1.0, i / 40)
        samples.append(int(round(9000 * env * math.sin(2 * math.pi * f * t))))
    data = b''.join(struct.pack('<h', s) for s in samples)
    fmt = struct.pack('<HHIIHH', 1, 1, rate, rate * 2, 2, 16)
    return (b'RIFF' + struct.pack('<I', 4 + 8 + len(fmt) + 8 + len(data)) + b'WAVE' + b'fmt ' + struct.pack('<I', len(fmt))
            + fmt + b'data' + struct.pack('<I', len(data)) + data)


# ---------------------------------------------------------------------------------------------------
# Animations

ONE = make_keyanim.ONE_MOVE
TW = 20  # twentieths of a pixel


def scale_matrix(sx, sy):
    return [int(round(sx * ONE)), 0, 0, int(round(sy * ONE))]


def centred(name, width, height):
    """An image record whose object position is the image's centre (the player places an image by its
    top-left corner otherwise)."""
    return {'name': name, 'width': width, 'height': height, 'tx': -width * TW // 2, 'ty': -height * TW // 2}


def hero_animation():
    """Sprite-sheet mode: a hopping creature of three sheet frames. Sheet frames draw at twice their
    size, so the parts are made at half the size they show at."""
    parts = {
        'hero_shadow.png': Canvas(40, 10),
        'hero_body.png': Canvas(48, 40),
        'hero_eye.png': Canvas(8, 10),
    }
    parts['hero_shadow.png'].shape(ellipse(20, 5, 19, 4.5), (0, 0, 0, 90))
    parts['hero_body.png'].shape(ellipse(24, 21, 23, 18.5), vertical((170, 240, 150), (70, 170, 90), 2, 40))
    parts['hero_body.png'].shape(ellipse(17, 12, 7, 4), (255, 255, 255, 90))
    parts['hero_eye.png'].shape(ellipse(4, 5, 3.8, 4.8), WHITE)
    parts['hero_eye.png'].shape(ellipse(4.4, 5.6, 2.2, 2.8), INK)
    sheet, rects = pack(sorted(parts.items()), 64, 64)

    size = 240
    images = [centred(n, parts[n].w, parts[n].h) for n in ('hero_shadow.png', 'hero_body.png', 'hero_eye.png')]
    ground = 200  # y of the feet, pixels from the top
    frames = []

    def pose(squash, lift):
        sx, sy = 1 + squash, 1 - squash
        body_y = ground - 40 * sy - lift
        shadow = 1 - min(0.5, lift / 160)
        moves = [
            {'object': 1, 'matrix': scale_matrix(shadow, shadow), 'x': 120 * TW, 'y': (ground + 2) * TW,
             'colour': [255, 255, 255, int(255 * shadow)]},
            {'object': 2, 'matrix': scale_matrix(sx, sy), 'x': 120 * TW, 'y': int(round(body_y * TW))},
        ]
        for k, ex in enumerate((104, 136)):
            moves.append({'object': 3 + k, 'matrix': scale_matrix(1, 1 - squash * 1.5),
                          'x': int(round((120 + (ex - 120) * sx) * TW)), 'y': int(round((body_y - 8 * sy) * TW))})
        return moves

    for i in range(12):  # idle: a slow breath
        f = {'move': pose(0.05 * math.sin(2 * math.pi * i / 12), 0)}
        if i == 0:
            f['add'] = [{'object': 1, 'image': 0}, {'object': 2, 'image': 1}, {'object': 3, 'image': 2},
                        {'object': 4, 'image': 2}]
            f['label'] = 'idle'
        frames.append(f)
    jump = [(0.12, 0), (0.16, 0), (-0.08, 24), (-0.1, 56), (-0.06, 78), (-0.02, 88), (0, 90), (-0.02, 84),
            (-0.05, 66), (-0.08, 38), (-0.04, 8), (0.18, 0), (0.1, 0), (0.03, 0)]
    for i, (squash, lift) in enumerate(jump):  # jump: crouch, leap, land
        f = {'move': pose(squash, lift)}
        if i == 0:
            f['label'] = 'jump'
        frames.append(f)
    desc = {'frame_rate': 12, 'rect': [0, 0, size * TW, size * TW], 'images': images, 'frames': frames}
    return desc, sheet, sheet_plist('hero.png', rects, 64, 64)


def orb_animation():
    """Texture mode: a glowing orb with three orbiting sparks, images loaded as files of their own."""
    glow, core, spark = Canvas(96, 96), Canvas(48, 48), Canvas(16, 16)

    def soft(x, y):
        return (128, 230, 220, int(200 * (1 - clamp01(math.hypot(x - 48, y - 48) / 48)) ** 2))
    glow.shape(circle(48, 48, 48), soft)
    core.shape(circle(24, 24, 22), lambda x, y: mix((230, 255, 250), TEAL, clamp01(math.hypot(x - 18, y - 18) / 26)))
    spark.shape(star(8, 8, 7.5, 2.5, 4), WHITE)

    size = 200
    names = ['orb_glow.png', 'orb_core.png', 'orb_spark.png']  # beside orb.sam
    images = [centred(names[0], 96, 96), centred(names[1], 48, 48), centred(names[2], 16, 16)]
    c = size / 2
    frames = []
    for i in range(24):  # spin: the sparks go round once, turning as they go
        moves = [{'object': 1, 'x': int(c * TW), 'y': int(c * TW)}, {'object': 2, 'x': int(c * TW), 'y': int(c * TW)}]
        for k in range(3):
            a = 2 * math.pi * (i / 24 + k / 3)
            moves.append({'object': 3 + k, 'rotation': int(round(1000 * a * 2)) % 6283,
                          'x': int(round((c + 62 * math.cos(a)) * TW)), 'y': int(round((c + 62 * math.sin(a) * 0.45) * TW))})
        f = {'move': moves}
        if i == 0:
            f['add'] = [{'object': 1, 'image': 0}, {'object': 2, 'image': 1}] + \
                       [{'object': 3 + k, 'image': 2} for k in range(3)]
            f['label'] = 'spin'
        frames.append(f)
    for i in range(16):  # pulse: the glow swells and warms, the sparks hide
        s = 1 + 0.35 * math.sin(math.pi * i / 15)
        warm = [255, int(255 - 60 * (s - 1) / 0.35), int(255 - 120 * (s - 1) / 0.35), 255]
        f = {'move': [{'object': 1, 'matrix': scale_matrix(s, s), 'x': int(c * TW), 'y': int(c * TW), 'colour': warm},
                      {'object': 2, 'matrix': scale_matrix(1 + (s - 1) / 3, 1 + (s - 1) / 3), 'x': int(c * TW),
                       'y': int(c * TW)}]}
        if i == 0:
            f['remove'] = [3, 4, 5]
            f['label'] = 'pulse'
        if i == 15:  # back for the next spin
            f['add'] = [{'object': 3 + k, 'image': 2} for k in range(3)]
        frames.append(f)
    desc = {'frame_rate': 24, 'rect': [0, 0, size * TW, size * TW], 'images': images, 'frames': frames}
    return desc, {'orb_glow.png': glow, 'orb_core.png': core, 'orb_spark.png': spark}


# ---------------------------------------------------------------------------------------------------
# The first visual editor's binary document, coded as its reader expects (a port of the tests' writer).

class CCBWriter:
    POSITION, SIZE, POINT, POINT_LOCK, SCALE_LOCK, DEGREES, INTEGER, FLOAT = range(8)
    SPRITE_FRAME, TEXTURE, BYTE, COLOR3 = 10, 11, 12, 13
    TEXT, FONT_TTF = 18, 19
    BLOCK = 21
    FLOAT_SCALE = 26

    def __init__(self):
        self.bytes = bytearray()
        self.strings = []

    @staticmethod
    def _gamma(number):
        zeros = number.bit_length() - 1
        bits = [0] * zeros + [1] + [(number >> i) & 1 for i in range(zeros - 1, -1, -1)]
        out = bytearray()
        for i in range(0, len(bits), 8):
            out.append(sum(b << k for k, b in enumerate(bits[i:i + 8])))
        return out

    def u(self, v):
        self.bytes += self._gamma(v + 1)
        return self

    def s(self, v):
        self.bytes += self._gamma(2 * v + 1 if v >= 0 else -2 * v)
        return self

    def byte(self, v):
        self.bytes.append(v & 0xFF)
        return self

    def f(self, v):
        if v == 0 and math.copysign(1, v) > 0:
            return self.byte(0)
        for code, special in ((1, 1.0), (2, -1.0), (3, 0.5)):
            if v == special:
                return self.byte(code)
        if float(v).is_integer():
            return self.byte(4).s(int(v))
        self.byte(5)
        self.bytes += struct.pack('<f', v)
        return self

    def str(self, text):
        if text not in self.strings:
            self.strings.append(text)
        return self.u(self.strings.index(text))

    def node(self, cls, member=''):
        self.str(cls).u(2 if member else 0)
        if member:
            self.str(member)
        return self.u(0)  # no animated properties

    def props(self, count):
        return self.u(count).u(0)

    def prop(self, kind, name):
        return self.u(kind).str(name).byte(0)

    def document(self):
        head = bytearray(b'ibcc')
        head += self._gamma(5 + 1)  # version
        head.append(0)              # not script-controlled
        head += self._gamma(len(self.strings) + 1)
        for text in self.strings:
            data = text.encode('utf-8')
            head += bytes((len(data) >> 8, len(data) & 0xFF)) + data
        return bytes(head + self.bytes)


def menu_document():
    """The menu screen: a title in two colours and a scrolling menu of three sound buttons, each with its
    caption. Every callback goes to the proxy that reads the file; the scripts tell the buttons apart by
    their member names."""
    w = CCBWriter()
    w.u(0).s(-1)  # no timelines, none played automatically
    w.node('CCLayer').props(0).u(2)

    w.node('CCMultiColorLabelTTF', 'title').props(5)
    w.prop(w.POSITION, 'position').f(44).f(902).u(0)
    w.prop(w.POINT, 'anchorPoint').f(0).f(0.5)
    w.prop(w.FONT_TTF, 'fontName').str('Helvetica')
    w.prop(w.FLOAT_SCALE, 'fontSize').f(46).u(0)
    w.prop(w.TEXT, 'string').str('Vantor #c40c4besample')
    w.u(0)

    buttons = [('btnPets', 'onPets', 'Pets & gallery', 470), ('btnArea', 'onArea', 'Choose area 1', 366),
               ('btnName', 'onName', 'Check a role name', 262)]
    w.node('CCScrollMenu', 'menu').props(1)
    w.prop(w.POSITION, 'position').f(0).f(0).u(0)
    w.u(len(buttons))
    for member, selector, caption, y in buttons:
        w.node('CCSoundMenuItemImage', member).props(5)
        w.prop(w.POSITION, 'position').f(320).f(y).u(0)
        w.prop(w.SPRITE_FRAME, 'normalSpriteFrame').str('res/images/ui.plist').str('button.png')
        w.prop(w.SPRITE_FRAME, 'selectedSpriteFrame').str('res/images/ui.plist').str('button_down.png')
        w.prop(w.BLOCK, 'block').str(selector).u(2)
        w.prop(w.INTEGER, 'mSoundId').s(1)
        w.u(1)
        w.node('CCLabelTTF').props(4)
        w.prop(w.POSITION, 'position').f(200).f(44).u(0)
        w.prop(w.FONT_TTF, 'fontName').str('Helvetica')
        w.prop(w.FLOAT_SCALE, 'fontSize').f(30).u(0)
        w.prop(w.TEXT, 'string').str(caption)
        w.u(0)
    return w.document()


# ---------------------------------------------------------------------------------------------------

INFO_PLIST = '''<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <key>CFBundleDisplayName</key>
    <string>Vantor sample</string>
    <key>CFBundleIdentifier</key>
    <string>org.vantor.sample</string>
    <key>CFBundleVersion</key>
    <string>1.0.0</string>
    <key>GameSet</key>
    <dict>
        <key>appVersion</key>
        <string>1.0.0</string>
        <key>channel</key>
        <string>sample</string>
        <key>gameCode</key>
        <string>sample</string>
        <key>site</key>
        <string>test</string>
    </dict>
    <key>Platform_Host</key>
    <string>127.0.0.1</string>
    <key>Platform_Port</key>
    <integer>8740</integer>
    <key>Platform_Type</key>
    <string>CorvelDelegate</string>
    <key>Platform_Pay_Type</key>
    <string>PayServiceDelegate</string>
    <key>Show Corvel Splash</key>
    <true/>
    <key>Text_Set</key>
    <array>
        <string>Preparing the resources</string>
        <string>The first start takes a moment</string>
        <string>Downloading the update</string>
        <string>Unpacking the update</string>
    </array>
    <key>Login Logo</key>
    <false/>
    <key>wechatID</key>
    <string>wxsample0000000001</string>
    <key>YMKey</key>
    <string>sample-analytics-key</string>
</dict>
</plist>
'''

PETS_CSV = '''id,name,element,power,motto
// the pets the second screen shows; the scripts read this table cell by cell
1,Ember,fire,42,"Warm, and loyal"
2,Ripple,water,37,Calm as a pond
3,Bramble,leaf,51,"Stubborn, ""thorny"" and kind"
4,Volt,spark,46,Always first
'''


# The release line the menu shows; the developer server's update replaces it (tools/make_sample_patch.py).
RELEASE_NOTE = 'as shipped with the app\n'


def write(root, relative, data):
    path = os.path.join(root, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if isinstance(data, str):
        data = data.encode('utf-8')
    tmp = path + '.tmp'
    with open(tmp, 'wb') as f:
        f.write(data)
    os.replace(tmp, path)


def bundle_files(root):
    write(root, 'Info.plist', INFO_PLIST)
    write(root, 'res/version', '1\n')
    write(root, 'res/images/bg_tile.png', background_tile().png())

    frames = [('button.png', button(False)), ('button_down.png', button(True)), ('card.png', card()),
              ('dial_back.png', dial_back()), ('track.png', slider_part(WHITE, 56)),
              ('thumb.png', slider_part(GOLD, 230)), ('star.png', star_image())]
    frames += [('pet_%d.png' % (i + 1), pet(i)) for i in range(4)]
    sheet, rects = pack(frames, 512, 1024)
    write(root, 'res/images/ui.png', sheet.png())
    write(root, 'res/images/ui.plist', sheet_plist('ui.png', rects, 512, 1024))
    write(root, 'res/images/dial.png', dial().png())

    page, fnt = clock_font()
    write(root, 'res/fonts/clock.png', page.png())
    write(root, 'res/fonts/clock.fnt', fnt)
    write(root, 'res/sound/btn/1.wav', click_wav())
    write(root, 'res/data/pets.csv', PETS_CSV)
    write(root, 'res/data/release.txt', RELEASE_NOTE)

    desc, hero_sheet, hero_plist = hero_animation()
    write(root, 'res/anim/hero.sam', make_keyanim.build(desc))
    write(root, 'res/anim/hero.png', hero_sheet.png())
    write(root, 'res/anim/hero.plist', hero_plist)
    desc, orb_images = orb_animation()
    write(root, 'res/anim/orb.sam', make_keyanim.build(desc))
    for name, c in orb_images.items():
        write(root, 'res/anim/' + name, c.png())

    write(root, 'res/ccb/menu.ccbi', menu_document())


def gallery_files(root):
    for i in range(3):
        write(root, 'res/images/gallery_%d.png' % (i + 1), gallery_picture(i).png())


def login_files(root):
    make_login_pictures.write_all(os.path.join(root, 'res', 'images', 'login'))


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'sample')
    # The parts share nothing and are drawn pixel by pixel in Python: each is made in a process of its own,
    # side by side, and writes its own files.
    parts = [bundle_files, gallery_files, login_files, make_publisher_variant.write_all]
    with concurrent.futures.ProcessPoolExecutor(max_workers=len(parts)) as pool:
        for made in [pool.submit(part, root) for part in parts]:
            made.result()
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
