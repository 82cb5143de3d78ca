#!/usr/bin/env python3
"""Writes the armature export fixtures: JSON exports of data versions 0.1, 0.5, 1.0 and 1.1, and a
64 x 64 sprite sheet with its property list.

v01.ExportJson   version 0.1, content scale 2: bones with every display kind (a sprite with and without a
                 skin, a nested armature, a particle list, an unknown kind 7); movement "walk" whose "root"
                 track has key frames of "dr" 5 and 3 with skews 3.0 and -3.0; movement "idle" with "sc" but
                 no "dr" and "lp" 1; texture "arm.png" with one contour (0,0), (10,0), (10,10).
v05.json         version 0.5: key frames carry "fi" 0 and 4 (their "dr" is ignored), skews 3.0 and -3.0; a
                 bone "color" that this version ignores.
v05_reordered.json  the same document with its root members (and those of every object) in reverse order.
v10.ExportJson   version 1.0: skews 3.0 and -3.0 stay as they are; a bone "color" still ignored.
v11.ExportJson   version 1.1: the bone "color" is read.
anim/hero.ExportJson     version 1.1, armature "hero", lists the sheet "hero0.png".
anim/partial.ExportJson  lists "hero0.png", null, "hero1.png": only the first is a sheet.
anim/hero0.plist, anim/hero0.png  a 64 x 64 sheet of four 32 x 32 frames, "hero0/head.png",
                 "hero0/body.png", "hero0/arm.png", "hero0/leg.png" (red, green, blue, yellow).
anim/knight1.plist, anim/knight1.png  a 32 x 16 sheet of two 16 x 16 frames, "knight1/gem.png" (magenta)
                 and "knight1/star.png" (cyan).
anim/knight.ExportJson   version 1.1, lists both sheets. Armature "knight": body (green) with children
                 head (red, its child gem from the second sheet), arm (blue, then a second display "star"),
                 rider (the nested armature "squire") and fx (the particle list "fx.plist", hidden by its
                 first key frame); z orders follow that list. Armature "squire": torso (cyan star) and hand
                 (yellow). The first movement "pose" tints body's green by 200/255. "hero0/arm" has the
                 contour (0,0), (10,0), (0,10).
anim/fx.plist    a small particle list drawing with "hero0.png".
anim/mover.ExportJson  version 1.1 over "hero0.png": armature "mover" with bones hip (body, second display
                 leg), arm (child of hip; arm, second display head), tail (leg) and rider (the armature "pup",
                 whose bone paw shows head). Movements: "walk" (20 frames, looping, blend-in 0, easing 0; last key
                 frames on frame 19) with "step" events on hip's frames 0 and 6, a z change on arm and a delay of 0.25 on tail; "jump"
                 (12 frames, once, blend-in 4) with a key frame of easing 10000 and one with tweenFrame false
                 on hip, a colour tween on arm, a hidden first frame on tail and no track for rider; "pose"
                 (duration 0). "pup" has "rest" and "wag" (4 frames, once).

Usage: tools/make_armature_fixtures.py [output directory]   (default: tests/fixtures/armature)
"""

import json
import os
import struct
import sys
import zlib


def png_bytes(pixels):
    """pixels: rows of (r, g, b, a), top row first."""
    height, width = len(pixels), len(pixels[0])

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in pixels)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


SHEET_FRAMES = [  # name, x, y, colour
    ("hero0/head.png", 0, 0, (255, 0, 0, 255)),
    ("hero0/body.png", 32, 0, (0, 255, 0, 255)),
    ("hero0/arm.png", 0, 32, (0, 0, 255, 255)),
    ("hero0/leg.png", 32, 32, (255, 255, 0, 255)),
]


def sheet_png():
    pixels = [[(0, 0, 0, 0)] * 64 for _ in range(64)]
    for _, fx, fy, colour in SHEET_FRAMES:
        for y in range(fy, fy + 32):
            for x in range(fx, fx + 32):
                pixels[y][x] = colour
    return png_bytes(pixels)


def sheet_plist():
    frames = ""
    for name, x, y, _ in SHEET_FRAMES:
        frames += f"""        <key>{name}</key>
        <dict>
            <key>frame</key>
            <string>{{{{{x},{y}}},{{32,32}}}}</string>
            <key>offset</key>
            <string>{{0,0}}</string>
            <key>rotated</key>
            <false/>
            <key>sourceSize</key>
            <string>{{32,32}}</string>
        </dict>
"""
    return f"""<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <key>frames</key>
    <dict>
{frames}    </dict>
    <key>metadata</key>
    <dict>
        <key>format</key>
        <integer>2</integer>
        <key>size</key>
        <string>{{64,64}}</string>
        <key>textureFileName</key>
        <string>hero0.png</string>
    </dict>
</dict>
</plist>
"""


def contour_texture(name="arm.png"):
    return {
        "name": name, "width": 32, "height": 16, "pX": 0.25,
        "contour_data": [{"vertex": [{"x": 0, "y": 0}, {"x": 10, "y": 0}, {"x": 10, "y": 10}]}],
    }


def v01():
    bones = [
        {"name": "root", "parent": "", "x": 1, "y": 2, "z": 1, "kX": 0.5, "kY": 0.25, "cX": 2, "cY": 3,
         "display_data": []},
        {"name": "arm", "parent": "root", "x": 5, "z": 2, "display_data": [
            {"displayType": 0, "name": "arm.png", "skin_data": [{"x": 3, "y": 4, "kX": 0.1, "cX": 0.5}]},
            {"displayType": 0, "name": "bare.png"},
            {"displayType": 1, "name": "sub"},
            {"displayType": 2, "plist": "fx.plist"},
            {"displayType": 7, "name": "ignored"},
        ]},
    ]
    walk = {
        "name": "walk", "dr": 8, "sc": 0.5, "to": 2, "drTW": 6, "lp": False, "twE": 1,
        "mov_bone_data": [{"name": "root", "dl": 0.25, "frame_data": [
            {"dr": 5, "fi": 99, "kX": 3.0, "x": 1, "dI": 1, "twE": -1, "bd_src": 770, "bd_dst": 1,
             "tweenFrame": False, "evt": "step", "twEP": [0.1, None, 0.3, 0.4]},
            {"dr": 3, "kX": -3.0, "x": 4, "dI": 2},
        ]}],
    }
    idle = {"name": "idle", "sc": 2.0, "lp": 1, "mov_bone_data": []}
    return {
        "content_scale": 2.0,
        "armature_data": [{"name": "v01", "version": 0.1, "bone_data": bones}],
        "animation_data": [{"name": "v01", "mov_data": [walk, idle]}],
        "texture_data": [contour_texture()],
        "config_file_path": [],
    }


def versioned(name, version, with_start_frames):
    frames = [{"kX": 3.0, "kY": -1.0}, {"kX": -3.0, "kY": 2.5}]
    for index, frame in enumerate(frames):
        if with_start_frames:
            frame["fi"] = index * 4
        frame["dr"] = 7
    bone = {"name": "body", "parent": "", "x": 1, "color": {"a": 128, "r": 10, "g": 20},
            "display_data": [{"displayType": 0, "name": "body.png", "skin_data": [{}]}]}
    return {
        "armature_data": [{"name": name, "version": version, "bone_data": [bone]}],
        "animation_data": [{"name": name, "mov_data": [
            {"name": "turn", "dr": 8, "mov_bone_data": [{"name": "body", "frame_data": frames}]}]}],
        "texture_data": [contour_texture("body.png")],
    }


def reversed_members(value):
    if isinstance(value, dict):
        return {key: reversed_members(value[key]) for key in reversed(list(value))}
    if isinstance(value, list):
        return [reversed_members(item) for item in value]
    return value


def hero(name, sheets):
    return {
        "armature_data": [{"name": name, "version": 1.1, "bone_data": [
            {"name": "head", "parent": "", "display_data": [{"displayType": 0, "name": "hero0/head.png"}]}]}],
        "animation_data": [{"name": name, "mov_data": [{"name": "stand", "dr": 1, "mov_bone_data": []}]}],
        "texture_data": [{"name": "hero0/head.png", "width": 32, "height": 32, "pX": 0.5, "pY": 0.5}],
        "config_file_path": sheets,
    }


KNIGHT_FRAMES = [("knight1/gem.png", 0, 0, (255, 0, 255, 255)), ("knight1/star.png", 16, 0, (0, 255, 255, 255))]


def knight_png():
    pixels = [[(0, 0, 0, 0)] * 32 for _ in range(16)]
    for _, fx, fy, colour in KNIGHT_FRAMES:
        for y in range(fy, fy + 16):
            for x in range(fx, fx + 16):
                pixels[y][x] = colour
    return png_bytes(pixels)


def knight_plist():
    text = sheet_plist().replace("hero0.png", "knight1.png").replace("{64,64}", "{32,16}")
    start, end = text.index("<key>frames</key>"), text.index("<key>metadata</key>")
    frames = "<key>frames</key>\n    <dict>\n"
    for name, x, y, _ in KNIGHT_FRAMES:
        frames += (f"        <key>{name}</key>\n        <dict>\n            <key>frame</key>\n"
                   f"            <string>{{{{{x},{y}}},{{16,16}}}}</string>\n            <key>offset</key>\n"
                   f"            <string>{{0,0}}</string>\n            <key>rotated</key>\n            <false/>\n"
                   f"            <key>sourceSize</key>\n            <string>{{16,16}}</string>\n        </dict>\n")
    return text[:start] + frames + "    </dict>\n    " + text[end:]


FLAT_SKIN = [{"x": 0, "y": 0, "kX": 0, "kY": 0, "cX": 1, "cY": 1}]


def sprite(name):
    return {"displayType": 0, "name": name, "skin_data": FLAT_SKIN}


def knight():
    bones = [
        {"name": "body", "parent": "", "z": 0, "display_data": [sprite("hero0/body.png")]},
        {"name": "head", "parent": "body", "y": 24, "z": 1, "display_data": [sprite("hero0/head.png")]},
        {"name": "gem", "parent": "head", "x": 8, "y": 8, "z": 2, "display_data": [sprite("knight1/gem.png")]},
        {"name": "arm", "parent": "body", "x": -20, "z": 3,
         "display_data": [sprite("hero0/arm.png"), sprite("knight1/star.png")]},
        {"name": "rider", "parent": "body", "x": 24, "y": -16, "z": 4,
         "display_data": [{"displayType": 1, "name": "squire"}]},
        {"name": "fx", "parent": "body", "z": 5, "display_data": [{"displayType": 2, "plist": "fx.plist"}]},
    ]
    squire_bones = [
        {"name": "torso", "parent": "", "z": 0, "display_data": [sprite("knight1/star.png")]},
        {"name": "hand", "parent": "torso", "x": 16, "z": 1, "display_data": [sprite("hero0/leg.png")]},
    ]

    def pose(name, tracks):
        return {"name": name, "dr": 1, "mov_bone_data": [
            {"name": bone, "frame_data": [dict({"fi": 0, "dI": index}, **extra)]} for bone, index, extra in tracks]}

    knight_pose = pose("pose", [("body", 0, {"color": {"a": 255, "r": 255, "g": 200, "b": 255}}),
                                ("head", 0, {}), ("gem", 0, {}), ("arm", 0, {}), ("rider", 0, {}),
                                ("fx", -1, {})])
    squire_pose = pose("idle", [("torso", 0, {}), ("hand", 0, {})])
    return {
        "armature_data": [{"name": "knight", "version": 1.1, "bone_data": bones},
                          {"name": "squire", "version": 1.1, "bone_data": squire_bones}],
        "animation_data": [{"name": "knight", "mov_data": [knight_pose]},
                           {"name": "squire", "mov_data": [squire_pose]}],
        "texture_data": [
            {"name": "hero0/arm", "width": 32, "height": 32, "pX": 0.5, "pY": 0.5,
             "contour_data": [{"vertex": [{"x": 0, "y": 10}, {"x": 10, "y": 0}, {"x": 0, "y": 0}]}]},
            {"name": "knight1/gem", "width": 16, "height": 16, "pX": 0, "pY": 0},
        ],
        "config_file_path": ["hero0.png", "knight1.png"],
    }


def mover():
    bones = [
        {"name": "hip", "parent": "", "z": 0, "display_data": [sprite("hero0/body.png"), sprite("hero0/leg.png")]},
        {"name": "arm", "parent": "hip", "x": 20, "z": 1,
         "display_data": [sprite("hero0/arm.png"), sprite("hero0/head.png")]},
        {"name": "tail", "parent": "", "x": -20, "y": -10, "z": -1, "display_data": [sprite("hero0/leg.png")]},
        {"name": "rider", "parent": "hip", "y": 24, "z": 2, "display_data": [{"displayType": 1, "name": "pup"}]},
    ]
    walk = {"name": "walk", "dr": 20, "to": 0, "lp": True, "twE": 0, "mov_bone_data": [
        {"name": "hip", "frame_data": [
            {"fi": 0, "evt": "step"}, {"fi": 6, "x": 10, "evt": "step"}, {"fi": 12, "y": 5, "twE": 2},
            {"fi": 19}]},
        {"name": "arm", "frame_data": [
            {"fi": 0}, {"fi": 10, "kX": 0.5, "kY": -0.5, "cX": 1.5, "z": 2}, {"fi": 19}]},
        {"name": "tail", "dl": 0.25, "frame_data": [{"fi": 0}, {"fi": 10, "y": -8}, {"fi": 19}]},
        {"name": "rider", "frame_data": [{"fi": 0}]},
    ]}
    jump = {"name": "jump", "dr": 12, "to": 4, "lp": False, "twE": 0, "mov_bone_data": [
        {"name": "hip", "frame_data": [
            {"fi": 0}, {"fi": 4, "y": 20, "twE": 10000}, {"fi": 8, "y": 10, "dI": 1, "tweenFrame": False},
            {"fi": 11}]},
        {"name": "arm", "frame_data": [
            {"fi": 0, "color": {"a": 255, "r": 255, "g": 255, "b": 255}},
            {"fi": 11, "color": {"a": 128, "r": 64, "g": 128, "b": 255}}]},
        {"name": "tail", "frame_data": [{"fi": 0, "dI": -1, "y": -30}, {"fi": 6, "y": 4}, {"fi": 11}]},
    ]}
    pose = {"name": "pose", "dr": 0, "to": 0, "mov_bone_data": [
        {"name": "hip", "frame_data": [{"fi": 0, "x": 3, "y": 3}]},
        {"name": "arm", "frame_data": [{"fi": 0, "dI": 1}]},
    ]}
    pup_bones = [{"name": "paw", "parent": "", "x": 4, "y": 2, "z": 0, "display_data": [sprite("hero0/head.png")]}]
    rest = {"name": "rest", "dr": 1, "mov_bone_data": [{"name": "paw", "frame_data": [{"fi": 0}]}]}
    wag = {"name": "wag", "dr": 4, "to": 0, "lp": False, "mov_bone_data": [
        {"name": "paw", "frame_data": [{"fi": 0}, {"fi": 3, "x": 6, "kX": 0.3, "kY": -0.3}]}]}
    return {
        "armature_data": [{"name": "mover", "version": 1.1, "bone_data": bones},
                          {"name": "pup", "version": 1.1, "bone_data": pup_bones}],
        "animation_data": [{"name": "mover", "mov_data": [walk, jump, pose]},
                           {"name": "pup", "mov_data": [rest, wag]}],
        "texture_data": [],
        "config_file_path": ["hero0.png"],
    }


def particle_plist():
    values = {"maxParticles": 8, "angle": 90, "duration": -1, "startParticleSize": 4, "finishParticleSize": 4,
              "particleLifespan": 1, "emitterType": 0, "speed": 10, "startColorRed": 1, "startColorAlpha": 1,
              "finishColorRed": 1, "finishColorAlpha": 1}
    entries = "".join(f"<key>{key}</key><real>{value}</real>\n" for key, value in values.items())
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0">\n<dict>\n' + entries +
            "<key>textureFileName</key><string>hero0.png</string>\n</dict>\n</plist>\n")


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "tests", "fixtures",
                                                             "armature")
    os.makedirs(os.path.join(out, "anim"), exist_ok=True)

    def write_json(name, document):
        with open(os.path.join(out, name), "w") as f:
            json.dump(document, f, indent=1)
            f.write("\n")

    write_json("v01.ExportJson", v01())
    v05 = versioned("v05", 0.5, True)
    write_json("v05.json", v05)
    write_json("v05_reordered.json", reversed_members(v05))
    write_json("v10.ExportJson", versioned("v10", 1.0, True))
    write_json("v11.ExportJson", versioned("v11", 1.1, True))
    write_json("anim/hero.ExportJson", hero("hero", ["hero0.png"]))
    write_json("anim/partial.ExportJson", hero("partial", ["hero0.png", None, "hero1.png"]))
    with open(os.path.join(out, "anim", "hero0.plist"), "w") as f:
        f.write(sheet_plist())
    with open(os.path.join(out, "anim", "hero0.png"), "wb") as f:
        f.write(sheet_png())
    write_json("anim/knight.ExportJson", knight())
    with open(os.path.join(out, "anim", "knight1.plist"), "w") as f:
        f.write(knight_plist())
    with open(os.path.join(out, "anim", "knight1.png"), "wb") as f:
        f.write(knight_png())
    with open(os.path.join(out, "anim", "fx.plist"), "w") as f:
        f.write(particle_plist())
    write_json("anim/mover.ExportJson", mover())


if __name__ == "__main__":
    main()
