#!/usr/bin/env python3
"""Builds the SDK's fixture image bundles: TZMGResources.bundle/ with one solid-colour PNG for each image
name the SDK screens use (every one a different colour, so a test tells them apart by a pixel), a
zh-Hans.lproj/ folder inside it, and TZMGUSERResources.bundle/ with the store's one image. The name in
LEFT_OUT is not written, so that a lookup of a missing image has a fixture too.

Usage: tools/make_sdk_bundle.py [output directory]   (default: tests/fixtures/vesk)
"""

import os
import struct
import sys
import zlib

# name -> (width, height) in pixels (the screens' scale is 2).
IMAGES = {
    "account_login_logo.png": (40, 20),
    "account_login_tzlogo_v.png": (40, 20),
    "account_textfield_background.png": (20, 20),
    "account_textfield_background_v.png": (20, 20),
    "account_textfield_lock.png": (20, 20),
    "account_textfield_person.png": (20, 20),
    "back_.png": (24, 42),
    "callcenter_downArrow.png": (20, 20),
    "callcenter_upArrow.png": (20, 20),
    "goods_backround_img.png": (20, 20),
    "login_close_img.png": (20, 20),
    "login_delete.png": (20, 20),
    "login_entry_bac.png": (20, 20),
    "login_forget_password.png": (20, 20),
    "register_error_404.png": (20, 20),
    "register_iphone_photo.png": (20, 20),
    "register_iphone_verify.png": (20, 20),
    "register_textfield_background.png": (20, 20),
}
LEFT_OUT = "register_error_404.png"
# The back arrow shows on the purple bar of the golden screens: a bright yellow.
BACK_COLOUR = (255, 204, 0)
USER_IMAGES = {"goods_backround_img.png": ((0, 160, 120), (20, 20))}


def colour_for(index):
    """A distinct opaque colour for each index."""
    return ((37 * index + 40) % 256, (91 * index + 80) % 256, (53 * index + 120) % 256)


def png_bytes(width, height, rgb):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    row = b"\x00" + bytes(rgb + (255,)) * width
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(row * height, 9))
            + chunk(b"IEND", b""))


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    temporary = path + ".tmp"
    with open(temporary, "wb") as out:
        out.write(data)
    os.replace(temporary, path)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "tests", "fixtures", "vesk")
    bundle = os.path.join(root, "TZMGResources.bundle")
    for index, name in enumerate(sorted(IMAGES)):
        if name == LEFT_OUT:
            continue
        width, height = IMAGES[name]
        rgb = BACK_COLOUR if name == "back_.png" else colour_for(index)
        write(os.path.join(bundle, name), png_bytes(width, height, rgb))
    write(os.path.join(bundle, "zh-Hans.lproj", "Localizable.strings"), '"back" = "返回";\n'.encode("utf-8"))
    for name, (rgb, (width, height)) in USER_IMAGES.items():
        write(os.path.join(root, "TZMGUSERResources.bundle", name), png_bytes(width, height, rgb))


if __name__ == "__main__":
    main()
