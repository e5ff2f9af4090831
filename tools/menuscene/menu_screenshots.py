#!/usr/bin/env python3
"""Screenshots of the menu in a real 1280x720 window under Xvfb, made by clicking through it as a
player would: the garage with each car, a purchase refused for want of coins, the showroom turned by
a drag, the upgrade shop, the level scroll, a level page and the settings. Written as PNG files to docs/screenshots/ (or the
folder given).

    python3 tools/menuscene/menu_screenshots.py build/ridgeback [OUT_DIR]
"""
import os
import struct
import sys
import tempfile
import time
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e", "window"))
from xwindow import Game, XServer  # noqa: E402

SCALE = 1280 / 1920  # the canvas is laid out for 1920x1080


def at(x, y):
    """Window pixels of a point of the 1920x1080 layout (origin top-left)."""
    return int(x * SCALE), int(y * SCALE)


# Button centres on the 1920x1080 canvas.
NAV_BACK = at(205, 975)
NAV_NEXT = at(1715, 975)
LEVELS = at(1355, 975)
CAR_RIGHT = at(960 + 390, 540 + 190)
BUY = at(960, 825)
MODAL_CLOSE = at(960 + 590 - 84, 540 - 320 + 84)
PAGE_BACK = at(190, 102)
SETTINGS = at(1818, 92)
SHOWROOM_DRAG = (at(800, 640), at(1180, 560))  # on the car, between the garage's panels


def write_png(image, path):
    raw = b"".join(b"\x00" + image.rgb[y * image.width * 3:(y + 1) * image.width * 3] for y in range(image.height))

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", image.width, image.height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def main():
    program = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "ridgeback")
    out = sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, "docs", "screenshots")
    os.makedirs(out, exist_ok=True)
    data = tempfile.mkdtemp(prefix="rb-menu-shots-")
    with XServer() as x, Game(x, program, ["--data-dir", data, "--seed", "7"]) as game:
        def shot(name, settle=0.8):
            time.sleep(settle)
            write_png(game.window_shot(), os.path.join(out, name))
            print("wrote", os.path.join(out, name))

        def click(p, settle=0.4):
            game.click(*p)
            time.sleep(settle)

        shot("menu_garage_car1.png", 1.5)
        click(CAR_RIGHT)
        shot("menu_garage_car2.png")
        click(BUY)
        shot("menu_modal_refusal.png")
        click(MODAL_CLOSE)
        for car in (3, 4, 5):
            click(CAR_RIGHT)
            shot("menu_garage_car%d.png" % car)
        click(CAR_RIGHT)  # back to car 1, the car the player owns
        # A drag over the 3-D view turns the camera round the car (and up a little).
        game.drag(SHOWROOM_DRAG[0], SHOWROOM_DRAG[1], steps=16)
        shot("menu_showroom_orbit.png", 1.0)
        time.sleep(6)  # left alone, it eases back to the front three-quarter view
        shot("menu_showroom_home.png", 0.2)
        click(NAV_BACK)
        shot("menu_upgrade_shop.png")
        click(NAV_NEXT)
        click(NAV_NEXT)
        shot("menu_level_scroll.png")
        click(LEVELS)
        shot("menu_level_page.png")
        click(PAGE_BACK)
        click(SETTINGS)
        shot("menu_settings.png")


if __name__ == "__main__":
    main()
