#!/usr/bin/env python3
"""Real-window test of the Showcase canvas under Xvfb, with real pointer events (xdotool):
the Chinese texts are drawn, a click on the button changes the coin label, a press on the wheel
without a drag keeps it held, and a drag turns it (and lets it go).

Run under: xvfb-run -a -s "-screen 0 1280x720x24 -fbdir DIR" showcase_ui.py --ridgeback BIN --fbdir DIR
Screen geometry below is the canvas layout (1920 x 1080 reference) at 1280 x 720 (scale 2/3)."""

import argparse
import math
import re
import sys
import tempfile
import time

import uiharness as ui

BUTTON = (146, 650)                 # centre of "AddCoin"
TITLE_GLYPHS = [(902, 45, 962, 108), (966, 45, 1026, 108)]  # "任" and "务" of "任务 1"
TITLE_EMPTY = (1150, 45, 1230, 108)  # panel right of the title: no text
COINS = (973, 120, 1140, 180)       # "金币 N"
LABEL_GLYPHS = (118, 630, 205, 672)  # "金币" on the button ("+1 金币")
WHEEL = (1100, 540)                 # wheel centre; ring radius 109 … 140 px
MARK_TOP = (1090, 405, 1111, 428)   # the red mark of the untouched wheel
MARK_RIGHT = (1212, 530, 1236, 551)  # … after a quarter turn clockwise
RING_LEFT = (968, 534, 982, 546)    # a piece of the ring: darker when held (opaque) than when faded


def bright(r, g, b):
    return r > 200 and g > 200 and b > 200


def gold(r, g, b):
    return r > 190 and g > 140 and b < 120


def red(r, g, b):
    return r > 150 and r - g > 60 and r - b > 60


def brightness(image, box):
    pixels = image.crop(box)
    return sum(r + g + b for r, g, b in pixels) / (3 * len(pixels))


class Checks:
    def __init__(self):
        self.failures = []

    def expect(self, ok, what):
        print(("ok   " if ok else "FAIL ") + what, flush=True)
        if not ok:
            self.failures.append(what)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--ridgeback", required=True)
    parser.add_argument("--fbdir", required=True)
    args = parser.parse_args()

    screen = ui.Screen(args.fbdir)
    data = tempfile.mkdtemp(prefix="rb-e2e-ui-")
    game = ui.Game(args.ridgeback, ["--scene", "Showcase", "--dev", "--window", "1280x720"],
                   {"ALSOFT_DRIVERS": "null", "XDG_DATA_HOME": data})
    c = Checks()
    try:
        game.wait_for("Window:", timeout=60)
        game.settle(2.5)
        shot = screen.grab()
        c.expect(shot.width == 1280 and shot.height == 720, f"screen is 1280 x 720 ({shot.width} x {shot.height})")
        orange = shot.rgb(*BUTTON)
        c.expect(orange[0] > 180 and orange[2] < 90, f"the button is where the layout puts it (colour {orange})")

        # Chinese texts: the glyph cells hold text-coloured pixels, the empty panel does not.
        for box, name in zip(TITLE_GLYPHS, ["任", "务"]):
            n = shot.count(box, bright)
            c.expect(n > 120, f"title glyph {name} is drawn ({n} text pixels)")
        n = shot.count(TITLE_EMPTY, bright)
        c.expect(n < 15, f"no text pixels beside the title ({n})")
        n = shot.count(LABEL_GLYPHS, bright)
        c.expect(n > 200, f"the button label 金币 is drawn ({n} text pixels)")
        coins_before = shot.crop(COINS)
        n = shot.count(COINS, gold)
        c.expect(n > 150, f"the coin counter is drawn ({n} gold pixels)")
        c.expect(shot.count(MARK_TOP, red) > 60, "the wheel's mark starts at the top")
        faded = brightness(shot, RING_LEFT)

        # A click on the button adds a coin: the label changes.
        ui.xdotool("mousemove", *BUTTON)
        time.sleep(0.1)
        ui.xdotool("click", 1)
        game.wait_for("Showcase: coins 1", timeout=10)
        game.settle(0.5)
        shot = screen.grab()
        changed = sum(1 for a, b in zip(coins_before, shot.crop(COINS)) if a != b)
        c.expect(changed > 50, f"the coin label changed after the click ({changed} pixels)")

        # A press on the wheel without a drag holds it, and nothing lets it go.
        since = len(game.lines)
        ui.xdotool("mousemove", WHEEL[0], WHEEL[1] - 100)
        time.sleep(0.1)
        ui.xdotool("mousedown", 1)
        time.sleep(0.3)
        ui.xdotool("mouseup", 1)
        game.wait_for("Showcase: wheel held", timeout=10, since=since)
        game.settle(0.8)
        c.expect(not game.has_line("Showcase: wheel released", since), "a press without a drag does not end the hold")
        shot = screen.grab()
        held = brightness(shot, RING_LEFT)
        c.expect(held < faded - 15, f"the held wheel is shown opaque (ring brightness {held:.0f}, faded {faded:.0f})")

        # A drag a quarter turn clockwise around the centre turns the wheel and ends the hold.
        since = len(game.lines)
        points = [(round(WHEEL[0] + 100 * math.cos(math.radians(a))), round(WHEEL[1] - 100 * math.sin(math.radians(a))))
                  for a in range(90, -1, -6)]
        ui.drag(points)
        game.wait_for("Showcase: wheel released", timeout=10, since=since)
        i = game.wait_for("Showcase: wheel angle", timeout=10, since=since)
        angle = int(re.search(r"wheel angle (-?\d+)", game.lines[i]).group(1))
        c.expect(80 <= angle <= 100, f"the wheel turned a quarter turn clockwise ({angle} degrees)")
        game.settle(0.5)
        shot = screen.grab()
        c.expect(shot.count(MARK_RIGHT, red) > 60 and shot.count(MARK_TOP, red) < 20,
                 "the wheel's mark moved from the top to the right")
        again = brightness(shot, RING_LEFT)
        c.expect(again > held + 15, f"the released wheel is faded again (ring brightness {again:.0f})")

        c.expect(not game.has_line("has no glyph"), "every character of the canvas is in the font atlas")
    finally:
        game.stop()
    if c.failures:
        print("\n".join(["", "failed:"] + c.failures + ["", "log tail:"] + game.lines[-25:]))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
