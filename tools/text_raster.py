"""Lines of text and filled outlines as anti-aliased coverage masks, in pure Python, so the pictures the
sample's generators make are the same bytes on every machine that has the same font files.

A TrueType font file (or the first font of a collection) is read for the outlines of its glyphs (simple
and composite glyphs of the 'glyf' table, characters through the Unicode 'cmap') and their advances; no
hinting, no kerning. Outlines are flattened into line segments and filled with the non-zero rule:
each pixel row is sampled on a few sub-rows, each sub-row's spans are laid in with exact horizontal
coverage.
"""

import math
import struct

SUB_ROWS = 5        # vertical samples per pixel row
CURVE_STEPS = 8     # line segments per quadratic curve


class Font:
    def __init__(self, path):
        with open(path, "rb") as f:
            self.data = data = f.read()
        base = 0
        if data[:4] == b"ttcf":
            base = struct.unpack_from(">I", data, 12)[0]
        count = struct.unpack_from(">H", data, base + 4)[0]
        self.tables = {}
        for i in range(count):
            tag, _, offset, length = struct.unpack_from(">4sIII", data, base + 12 + 16 * i)
            self.tables[tag.decode("latin-1")] = (offset, length)
        for needed in ("head", "cmap", "loca", "glyf", "hhea", "hmtx", "maxp"):
            if needed not in self.tables:
                raise ValueError("%s: no '%s' table (only TrueType outlines are read)" % (path, needed))
        head = self.tables["head"][0]
        self.units_per_em = struct.unpack_from(">H", data, head + 18)[0]
        self.long_offsets = struct.unpack_from(">h", data, head + 50)[0] == 1
        self.glyph_count = struct.unpack_from(">H", data, self.tables["maxp"][0] + 4)[0]
        self.metric_count = struct.unpack_from(">H", data, self.tables["hhea"][0] + 34)[0]
        self.cmap = self._read_cmap()

    # ---- tables ----------------------------------------------------------------------------------------

    def _read_cmap(self):
        data, start = self.data, self.tables["cmap"][0]
        count = struct.unpack_from(">H", data, start + 2)[0]
        chosen = {}
        for i in range(count):
            platform, encoding, offset = struct.unpack_from(">HHI", data, start + 4 + 8 * i)
            form = struct.unpack_from(">H", data, start + offset)[0]
            if (platform, encoding) in ((3, 10), (0, 4)) and form == 12:
                chosen[12] = start + offset
            elif (platform, encoding) in ((3, 1), (0, 3)) and form == 4:
                chosen[4] = start + offset
        if 12 in chosen:
            return self._cmap12(chosen[12])
        if 4 in chosen:
            return self._cmap4(chosen[4])
        raise ValueError("no Unicode character map")

    def _cmap4(self, at):
        data = self.data
        segments = struct.unpack_from(">H", data, at + 6)[0] // 2
        ends = struct.unpack_from(">%dH" % segments, data, at + 14)
        starts = struct.unpack_from(">%dH" % segments, data, at + 16 + 2 * segments)
        deltas = struct.unpack_from(">%dh" % segments, data, at + 16 + 4 * segments)
        range_at = at + 16 + 6 * segments
        ranges = struct.unpack_from(">%dH" % segments, data, range_at)

        def lookup(code):
            for i in range(segments):
                if starts[i] <= code <= ends[i]:
                    if ranges[i] == 0:
                        return (code + deltas[i]) & 0xFFFF
                    where = range_at + 2 * i + ranges[i] + 2 * (code - starts[i])
                    glyph = struct.unpack_from(">H", data, where)[0]
                    return (glyph + deltas[i]) & 0xFFFF if glyph else 0
            return 0

        class Lazy(dict):
            def __missing__(self, code):
                self[code] = lookup(code)
                return self[code]
        return Lazy()

    def _cmap12(self, at):
        data = self.data
        groups = struct.unpack_from(">I", data, at + 12)[0]
        spans = [struct.unpack_from(">III", data, at + 16 + 12 * i) for i in range(groups)]

        class Lazy(dict):
            def __missing__(self, code):
                glyph = 0
                for first, last, start in spans:
                    if first <= code <= last:
                        glyph = start + code - first
                        break
                self[code] = glyph
                return glyph
        return Lazy()

    def glyph(self, char):
        """The glyph index of a character; a missing one is an error (the picture would show a box)."""
        index = self.cmap[ord(char)]
        if not index:
            raise ValueError("the font has no glyph for %r" % char)
        return index

    def advance(self, index):
        at = self.tables["hmtx"][0] + 4 * min(index, self.metric_count - 1)
        return struct.unpack_from(">H", self.data, at)[0]

    def _glyph_range(self, index):
        loca = self.tables["loca"][0]
        if self.long_offsets:
            start, end = struct.unpack_from(">II", self.data, loca + 4 * index)
        else:
            start, end = (2 * v for v in struct.unpack_from(">HH", self.data, loca + 2 * index))
        return self.tables["glyf"][0] + start, end - start

    def contours(self, index, depth=0):
        """The glyph's closed contours in font units, y up: lists of (x, y, on_curve)."""
        at, length = self._glyph_range(index)
        if length == 0:
            return []
        data = self.data
        count = struct.unpack_from(">h", data, at)[0]
        if count < 0:
            return self._composite(at + 10, depth)
        ends = struct.unpack_from(">%dH" % count, data, at + 10)
        points = ends[-1] + 1 if count else 0
        at += 10 + 2 * count
        at += 2 + struct.unpack_from(">H", data, at)[0]  # the hinting instructions are skipped
        flags = []
        while len(flags) < points:
            flag = data[at]
            at += 1
            repeat = 1
            if flag & 8:
                repeat += data[at]
                at += 1
            flags += [flag] * repeat
        coordinates = []
        for short, same in ((2, 16), (4, 32)):
            value, values = 0, []
            for flag in flags[:points]:
                if flag & short:
                    delta = data[at]
                    at += 1
                    value += delta if flag & same else -delta
                elif not flag & same:
                    value += struct.unpack_from(">h", data, at)[0]
                    at += 2
                values.append(value)
            coordinates.append(values)
        xs, ys = coordinates
        out, first = [], 0
        for end in ends:
            out.append([(xs[i], ys[i], bool(flags[i] & 1)) for i in range(first, end + 1)])
            first = end + 1
        return out

    def _composite(self, at, depth):
        if depth > 8:
            raise ValueError("composite glyphs nested too deep")
        data, out = self.data, []
        while True:
            flags, index = struct.unpack_from(">HH", data, at)
            at += 4
            if flags & 1:
                dx, dy = struct.unpack_from(">hh", data, at)
                at += 4
            else:
                dx, dy = struct.unpack_from(">bb", data, at)
                at += 2
            if not flags & 2:
                dx = dy = 0  # components matched by point numbers are not used by the fonts read here
            a, b, c, d = 1.0, 0.0, 0.0, 1.0
            if flags & 8:
                a = d = struct.unpack_from(">h", data, at)[0] / 16384.0
                at += 2
            elif flags & 0x40:
                a, d = (v / 16384.0 for v in struct.unpack_from(">hh", data, at))
                at += 4
            elif flags & 0x80:
                a, b, c, d = (v / 16384.0 for v in struct.unpack_from(">hhhh", data, at))
                at += 8
            for contour in self.contours(index, depth + 1):
                out.append([(a * x + c * y + dx, b * x + d * y + dy, on) for x, y, on in contour])
            if not flags & 0x20:
                return out


def flatten(contour):
    """A closed TrueType contour (quadratic, with implied on-curve points) as a polygon."""
    n = len(contour)
    if n == 0:
        return []
    # Start on an on-curve point; a contour of off-curve points only starts at the middle of two.
    start = next((i for i, p in enumerate(contour) if p[2]), None)
    if start is None:
        (x0, y0, _), (x1, y1, _) = contour[0], contour[1 % n]
        points = [((x0 + x1) / 2, (y0 + y1) / 2, True)] + contour[1:] + contour[:1]
    else:
        points = contour[start:] + contour[:start]
    out = [(points[0][0], points[0][1])]
    control = None
    for x, y, on in points[1:] + points[:1]:
        if on:
            if control is None:
                out.append((x, y))
            else:
                out += _curve(out[-1], control, (x, y))
                control = None
        elif control is None:
            control = (x, y)
        else:
            middle = ((control[0] + x) / 2, (control[1] + y) / 2)
            out += _curve(out[-1], control, middle)
            control = (x, y)
    return out


def _curve(p0, p1, p2):
    points = []
    for i in range(1, CURVE_STEPS + 1):
        t = i / CURVE_STEPS
        u = 1 - t
        points.append((u * u * p0[0] + 2 * u * t * p1[0] + t * t * p2[0],
                       u * u * p0[1] + 2 * u * t * p1[1] + t * t * p2[1]))
    return points


class Mask:
    """Coverage (0..1) over a box of a picture: left, top, width, height in pixels, rows top first."""

    def __init__(self, left, top, width, height):
        self.left, self.top, self.width, self.height = left, top, width, height
        self.rows = [[0.0] * width for _ in range(height)]


def fill(polygons, left, top, width, height):
    """Fills the polygons (lists of (x, y) in picture pixels, y down) with the non-zero rule into a Mask
    of the given box."""
    mask = Mask(left, top, width, height)
    buckets = [[] for _ in range(height)]
    for polygon in polygons:
        for (x0, y0), (x1, y1) in zip(polygon, polygon[1:] + polygon[:1]):
            if y0 == y1:
                continue
            direction = 1 if y1 > y0 else -1
            if y0 > y1:
                x0, y0, x1, y1 = x1, y1, x0, y0
            edge = (x0, y0, x1, y1, (x1 - x0) / (y1 - y0), direction)
            for row in range(max(0, int(math.floor(y0)) - top), min(height, int(math.ceil(y1)) - top)):
                buckets[row].append(edge)
    weight = 1.0 / SUB_ROWS
    for row, edges in enumerate(buckets):
        if not edges:
            continue
        cells = mask.rows[row]
        for k in range(SUB_ROWS):
            y = top + row + (k + 0.5) / SUB_ROWS
            crossings = sorted((x0 + (y - y0) * slope, direction)
                               for x0, y0, x1, y1, slope, direction in edges if y0 <= y < y1)
            winding, start = 0, 0.0
            for x, direction in crossings:
                if winding == 0:
                    start = x
                winding += direction
                if winding == 0:
                    _span(cells, start - left, x - left, weight)
    return mask


def _span(cells, a, b, weight):
    """Adds weight times the covered part of each cell between a and b (pixels from the mask's left)."""
    width = len(cells)
    a, b = max(a, 0.0), min(b, float(width))
    if b <= a:
        return
    first, last = int(a), int(b)
    if first == last:
        cells[first] += weight * (b - a)
        return
    cells[first] += weight * (first + 1 - a)
    for i in range(first + 1, min(last, width)):
        cells[i] += weight
    if last < width:
        cells[last] += weight * (b - last)


def text_polygons(font, text, size, x, baseline):
    """The outlines of a line of text set at `size` pixels to the em, its pen starting at x on the
    baseline (picture pixels, y down). Answers (polygons, advance width)."""
    scale = size / font.units_per_em
    polygons, pen = [], 0
    for char in text:
        index = font.glyph(char)
        for contour in font.contours(index):
            polygons.append([(x + (pen + px) * scale, baseline - py * scale) for px, py in flatten(contour)])
        pen += font.advance(index)
    return polygons, pen * scale


def text_width(font, text, size):
    return sum(font.advance(font.glyph(char)) for char in text) * size / font.units_per_em


def bounds(polygons):
    xs = [x for polygon in polygons for x, _ in polygon]
    ys = [y for polygon in polygons for _, y in polygon]
    left, top = int(math.floor(min(xs))), int(math.floor(min(ys)))
    return left, top, int(math.ceil(max(xs))) - left + 1, int(math.ceil(max(ys))) - top + 1


def filled(polygons):
    """A mask just large enough for the polygons."""
    return fill(polygons, *bounds(polygons))
