#!/usr/bin/env python3
"""Writes the game's animation files (magic "MAS.") from a plain JSON description.

The one writer of the format: the tests call it for their fixtures, the fuzz seeds come from it, and
sample bundles are made with it. Numbers are written as the file stores them (no unit conversion).

Description (every key optional unless marked):
{
  "magic": 777208141,             u32, default 0x2E53414D ("MAS.")
  "version": 1,                   u32
  "frame_rate": 30,               u8
  "rect": [x, y, width, height],  four i32 in twentieths of a pixel
  "images": [                     image records, in image-number order
    {"name": "hero.png",          (required) string of an i16 length and its bytes
     "width": 32, "height": 16,   i16
     "matrix": [a, b, c, d],      four i32, 1310720 = 1.0; default [1310720, 0, 0, 1310720]
     "tx": 0, "ty": 0}            i16 in twentieths of a pixel
  ],
  "image_count": n,               i16 written in place of len(images) (may be negative or a lie)
  "frames": [                     frame records, in frame order
    {"remove": [3, -1],           i16 object numbers
     "add": [{"object": 1, "image": 0}],          object in the word's bits 0..10, u8 image
     "move": [{"object": 1,                       written into bits 0..10 of the word (the reader keeps 0..9)
               "matrix": [a, b, c, d],            four i32, 65536 = 1.0 (matrix bit)
               "rotation": r,                     i16 milliradians (rotation bit; not written with a matrix)
               "x": 0, "y": 0,                    position in twentieths of a pixel
               "long": false,                     i32 position; default: when x or y needs it
               "colour": [r, g, b, a]}],          four u8 (colour bit)
     "label": "walk",             string
     "flags": 0}                  extra bits or'ed into the flags byte
  ],
  "frame_count": n,               i16 written in place of len(frames)
  "truncate": n,                  keep only the first n bytes of the file
  "tail": "hex"                   bytes appended after the last frame
}

Usage:
  tools/make_keyanim.py DESCRIPTION.json OUTPUT       write one file ("-" reads the description from stdin)
  tools/make_keyanim.py --seeds DIRECTORY             write the fuzz seeds (the built-in fixtures, whole and cut)
"""

import json
import os
import struct
import sys

MAGIC = 0x2E53414D
ONE_IMAGE = 1310720  # 20 * 65536
ONE_MOVE = 65536


def _i16(v):
    return struct.pack('<h', v)


def _u16(v):
    return struct.pack('<H', v)


def _i32(v):
    return struct.pack('<i', v)


def _u32(v):
    return struct.pack('<I', v)


def _u8(v):
    return struct.pack('<B', v)


def _string(text):
    data = text.encode('utf-8') if isinstance(text, str) else bytes(text)
    if len(data) > 32767:
        raise ValueError('string longer than 32767 bytes')
    return _i16(len(data)) + data


def _count(items, what):
    if len(items) > 255:
        raise ValueError('more than 255 %s entries in one frame' % what)
    return _u8(len(items))


def _move(entry):
    obj = entry['object']
    if not 0 <= obj <= 0x7FF:
        raise ValueError('move object %d outside 0..2047' % obj)
    x, y = entry.get('x', 0), entry.get('y', 0)
    fits = all(-32768 <= v <= 32767 for v in (x, y))
    long_pos = entry.get('long', not fits)
    word = obj
    if long_pos:
        word |= 0x0800
    if 'matrix' in entry:
        word |= 0x1000
    if 'colour' in entry:
        word |= 0x2000
    if 'rotation' in entry:
        word |= 0x4000
    out = _u16(word)
    if 'matrix' in entry:
        out += b''.join(_i32(v) for v in entry['matrix'])
    elif 'rotation' in entry:
        out += _i16(entry['rotation'])
    out += (_i32(x) + _i32(y)) if long_pos else (_i16(x) + _i16(y))
    if 'colour' in entry:
        out += b''.join(_u8(v) for v in entry['colour'])
    return out


def _frame(frame):
    flags = frame.get('flags', 0)
    body = b''
    if 'remove' in frame:
        flags |= 0x01
        body += _count(frame['remove'], 'remove') + b''.join(_i16(v) for v in frame['remove'])
    if 'add' in frame:
        flags |= 0x02
        body += _count(frame['add'], 'add')
        for entry in frame['add']:
            if not 0 <= entry['object'] <= 0x7FF:
                raise ValueError('add object %d outside 0..2047' % entry['object'])
            body += _u16(entry['object']) + _u8(entry.get('image', 0))
    if 'move' in frame:
        flags |= 0x04
        body += _count(frame['move'], 'move') + b''.join(_move(m) for m in frame['move'])
    if 'label' in frame:
        flags |= 0x08
        body += _string(frame['label'])
    return _u8(flags & 0xFF) + body


def build(desc):
    """The file's bytes for a description (a dict)."""
    out = _u32(desc.get('magic', MAGIC)) + _u32(desc.get('version', 1))
    out += _u8(desc.get('frame_rate', 30))
    out += b''.join(_i32(v) for v in desc.get('rect', [0, 0, 0, 0]))
    images = desc.get('images', [])
    out += _i16(desc.get('image_count', len(images)))
    for image in images:
        out += _string(image['name'])
        out += _i16(image.get('width', 0)) + _i16(image.get('height', 0))
        out += b''.join(_i32(v) for v in image.get('matrix', [ONE_IMAGE, 0, 0, ONE_IMAGE]))
        out += _i16(image.get('tx', 0)) + _i16(image.get('ty', 0))
    frames = desc.get('frames', [])
    out += _i16(desc.get('frame_count', len(frames)))
    for frame in frames:
        out += _frame(frame)
    out += bytes.fromhex(desc.get('tail', ''))
    if 'truncate' in desc:
        out = out[:desc['truncate']]
    return out


def write(desc, path):
    data = build(desc)
    tmp = path + '.tmp'
    with open(tmp, 'wb') as f:
        f.write(data)
    os.replace(tmp, path)


# The built-in fixtures: every part of the format at least once.
SEEDS = {
    'walk': {
        'frame_rate': 24, 'rect': [-200, 410, 1290, 655],
        'images': [
            {'name': 'body', 'width': 32, 'height': 16, 'matrix': [ONE_IMAGE, 0, 0, ONE_IMAGE], 'tx': -320, 'ty': 160},
            {'name': 'arm.png', 'width': 8, 'height': 20, 'matrix': [655360, 131072, -131072, 2621440], 'tx': 5, 'ty': -7},
        ],
        'frames': [
            {'add': [{'object': 1, 'image': 0}, {'object': 2, 'image': 1}],
             'move': [{'object': 1, 'x': 200, 'y': -40}, {'object': 2, 'rotation': 785, 'x': 0, 'y': 0, 'colour': [255, 0, 0, 128]}],
             'label': 'idle'},
            {'move': [{'object': 1, 'matrix': [ONE_MOVE, 0, 0, 2 * ONE_MOVE], 'x': 100000, 'y': -5}]},
            {'remove': [2], 'label': 'walk'},
            {'add': [{'object': 1500, 'image': 1}], 'move': [{'object': 1500, 'x': 20, 'y': 20}]},
            {},
        ],
    },
    'empty': {'frame_rate': 0},
    'negative_counts': {'images': [{'name': 'a'}], 'image_count': -1, 'frame_count': -2},
    'many_frames': {'images': [{'name': 'dot'}],
                    'frames': [{'add': [{'object': i, 'image': 0} for i in range(40)]}],
                    'frame_count': 200},
    'version2': {'version': 2},
    'bad_magic': {'magic': 0x12345678},
}


def write_seeds(directory):
    os.makedirs(directory, exist_ok=True)
    for name, desc in SEEDS.items():
        data = build(desc)
        # Files with a body are also written cut short: inside the header, the images and the frames.
        cuts = {len(data), len(data) * 2 // 3, len(data) // 2, 27, 12} if len(data) > 29 else {len(data)}
        for cut in sorted(cuts):
            suffix = '' if cut == len(data) else '_cut%d' % cut
            with open(os.path.join(directory, name + suffix + '.anim'), 'wb') as f:
                f.write(data[:cut])


def main(argv):
    if len(argv) == 3 and argv[1] == '--seeds':
        write_seeds(argv[2])
        return 0
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    text = sys.stdin.read() if argv[1] == '-' else open(argv[1], encoding='utf-8').read()
    try:
        write(json.loads(text), argv[2])
    except (ValueError, KeyError, struct.error) as e:
        sys.stderr.write('make_keyanim: %s\n' % e)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
