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
# The work-order cells' pictures, each with a colour of its own: name -> ((width, height), colour). The
# panel is a white square in a 2-pixel grey frame, so that its stretching shows. The dot of the "overdue"
# state is left out, for a cell whose picture is missing.
CELL_PANEL = "payment_orderlist_cellbackground.png"
CELL_IMAGES = {
    CELL_PANEL: ((40, 40), ((150, 150, 150), (255, 255, 255))),
    "callcenter_list_down.png": ((70, 26), (173, 138, 185)),
    "callcenter_list_up.png": ((70, 26), (120, 90, 140)),
    "payment_ordercircle_error.png": ((22, 22), (230, 60, 60)),
    "payment_ordercircle_failure.png": ((22, 22), (120, 20, 20)),
    "payment_ordercircle_handing.png": ((22, 22), (250, 160, 0)),
    "payment_ordercircle_success.png": ((22, 22), (40, 180, 70)),
    "payment_ordercircle_waiting.png": ((22, 22), (0, 140, 230)),
    "payment_orderlist_error.png": ((140, 26), (190, 40, 40)),
    "payment_orderlist_failure.png": ((140, 26), (90, 10, 10)),
    "payment_orderlist_handing.png": ((140, 26), (200, 120, 0)),
    "payment_orderlist_overdue.png": ((140, 26), (100, 100, 110)),
    "payment_orderlist_success.png": ((140, 26), (20, 140, 50)),
    "payment_orderlist_waiting.png": ((140, 26), (0, 100, 180)),
}
# The ad banner's close pictures: the landscape and portrait ones told apart by colour.
BANNER_IMAGES = {
    "横版X.png": ((64, 64), (230, 30, 120)),
    "竖版X.png": ((64, 64), (30, 200, 230)),
}


def colour_for(index):
    """A distinct opaque colour for each index."""
    return ((37 * index + 40) % 256, (91 * index + 80) % 256, (53 * index + 120) % 256)


def png_bytes(width, height, rgb):
    return png_rows(width, height, lambda x, y: rgb)


def png_rows(width, height, colour_at):
    """A PNG whose pixel (x, y) has the opaque colour colour_at(x, y)."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    rows = b"".join(b"\x00" + b"".join(bytes(colour_at(x, y) + (255,)) for x in range(width))
                    for y in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9))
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
    for name, ((width, height), colour) in CELL_IMAGES.items():
        if name == CELL_PANEL:
            edge, inside = colour
            frame = lambda x, y: edge if min(x, y, width - 1 - x, height - 1 - y) < 2 else inside
            write(os.path.join(bundle, name), png_rows(width, height, frame))
        else:
            write(os.path.join(bundle, name), png_bytes(width, height, colour))
    for name, ((width, height), colour) in BANNER_IMAGES.items():
        write(os.path.join(bundle, name), png_bytes(width, height, colour))


if __name__ == "__main__":
    main()
