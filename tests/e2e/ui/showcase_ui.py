#!/usr/bin/env python3
"""Real-window test of the Showcase canvas, with real pointer events (xdotool) in a private Xvfb
(the shared harness of tests/e2e/window): the Chinese texts are drawn, a click on the button
changes the coin label, a press on the wheel without a drag keeps it held, a drag turns it (and
lets it go), and dragging the slider sets the volume. The game runs with --dev, so it logs each state change of the canvas.
Each picture check waits for the game to have drawn what it checks (a busy machine draws later).

Window geometry below is the canvas layout (1920 x 1080 reference) at 1280 x 720 (scale 2/3),
in window pixels from the top-left corner."""

import argparse
import math
import os
import re
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "window"))
from xwindow import Game, XServer  # noqa: E402

BUTTON = (146, 650)                  # centre of "AddCoin"
TITLE_GLYPHS = [(902, 45, 962, 108), (966, 45, 1026, 108)]  # "任" and "务" of "任务 1"
TITLE_EMPTY = (1150, 45, 1230, 108)  # the panel right of the title: no text
COINS = (973, 120, 1140, 180)        # "金币 N"
LABEL_GLYPHS = (118, 630, 205, 672)  # "金币" on the button ("+1 金币")
WHEEL = (1100, 540)                  # wheel centre; its ring lies 109 … 140 px out
MARK_TOP = (1090, 405, 1111, 428)    # the red mark of the untouched wheel
MARK_RIGHT = (1212, 530, 1236, 551)  # … after a quarter turn clockwise
RING_LEFT = (968, 534, 982, 546)     # a piece of the ring: darker when held (opaque) than faded
SLIDER_HANDLE = (838, 659)           # the volume slider's handle at 100 %; its middle is x = 640
VOLUME_LABEL = (480, 600, 800, 634)  # the "Volume N%" read-out, above the handle


def bright(p):
    return p[0] > 200 and p[1] > 200 and p[2] > 200


def gold(p):
    return p[0] > 190 and p[1] > 140 and p[2] < 120


def red(p):
    return p[0] > 150 and p[0] - p[1] > 60 and p[0] - p[2] > 60


def count(shot, box, predicate):
    return sum(1 for p in shot.region(*box) if predicate(p))


def brightness(shot, box):
    pixels = shot.region(*box)
    return sum(sum(p) for p in pixels) / (3 * len(pixels))


def settled(game, ready, timeout=60.0):
    """The first window shot for which ready(shot) holds, or the last one after `timeout` seconds
    (a valve for a stuck game, not a measure of speed; the check then fails on that shot)."""
    deadline = time.time() + timeout
    while True:
        shot = game.window_shot()
        if ready(shot) or time.time() >= deadline:
            return shot
        time.sleep(0.2)


class Log:
    """The game's output, read as it grows."""

    def __init__(self, game):
        self.game = game

    def lines(self):
        return self.game.output().splitlines()

    def wait_for(self, fragment, since=0, timeout=60.0):
        deadline = time.time() + timeout
        while time.time() < deadline:
            lines = self.lines()
            for i in range(since, len(lines)):
                if fragment in lines[i]:
                    return i, lines[i]
            if self.game.proc.poll() is not None:
                break
            time.sleep(0.1)
        raise AssertionError("no log line with %r; output:\n%s" % (fragment, "\n".join(self.lines()[-25:])))

    def has(self, fragment, since=0):
        return any(fragment in line for line in self.lines()[since:])


class Checks:
    def __init__(self):
        self.failures = []

    def expect(self, ok, what):
        print(("ok   " if ok else "FAIL ") + what, flush=True)
        if not ok:
            self.failures.append(what)


def run(ridgeback):
    c = Checks()
    with XServer() as x, Game(x, ridgeback, ["--scene", "Showcase", "--dev", "--window", "1280x720"]) as game:
        log = Log(game)
        # The whole canvas drawn: the button, the coin counter and the wheel's mark.
        shot = settled(game, lambda s: s.pixel(*BUTTON)[0] > 180 and count(s, COINS, gold) > 150
                       and count(s, MARK_TOP, red) > 60)
        c.expect((shot.width, shot.height) == (1280, 720), "window is 1280 x 720 (%d x %d)" % (shot.width, shot.height))
        orange = shot.pixel(*BUTTON)
        c.expect(orange[0] > 180 and orange[2] < 90, "the button is where the layout puts it (colour %s)" % (orange,))

        # Chinese texts: their glyph cells hold text-coloured pixels, the empty panel does not.
        for box, name in zip(TITLE_GLYPHS, ["任", "务"]):
            n = count(shot, box, bright)
            c.expect(n > 120, "title glyph %s is drawn (%d text pixels)" % (name, n))
        n = count(shot, TITLE_EMPTY, bright)
        c.expect(n < 15, "no text pixels beside the title (%d)" % n)
        n = count(shot, LABEL_GLYPHS, bright)
        c.expect(n > 200, "the button label 金币 is drawn (%d text pixels)" % n)
        n = count(shot, COINS, gold)
        c.expect(n > 150, "the coin counter is drawn (%d gold pixels)" % n)
        coins_before = shot.region(*COINS)
        c.expect(count(shot, MARK_TOP, red) > 60, "the wheel's mark starts at the top")
        faded = brightness(shot, RING_LEFT)

        # A click on the button adds a coin: the label changes.
        game.click(*BUTTON)
        log.wait_for("Showcase: coins 1")

        def label_changed(s):
            return sum(1 for a, b in zip(coins_before, s.region(*COINS)) if a != b)
        shot = settled(game, lambda s: label_changed(s) > 50)
        changed = label_changed(shot)
        c.expect(changed > 50, "the coin label changed after the click (%d pixels)" % changed)

        # A press on the wheel without a drag holds it, and nothing lets it go.
        since = len(log.lines())
        game.press(WHEEL[0], WHEEL[1] - 100)
        time.sleep(0.3)
        game.release()
        log.wait_for("Showcase: wheel held", since)
        time.sleep(0.8)
        c.expect(not log.has("Showcase: wheel released", since), "a press without a drag does not end the hold")
        held = brightness(settled(game, lambda s: brightness(s, RING_LEFT) < faded - 15), RING_LEFT)
        c.expect(held < faded - 15, "the held wheel is shown opaque (ring brightness %.0f, faded %.0f)" % (held, faded))

        # A drag a quarter turn clockwise around the centre turns the wheel and ends the hold.
        since = len(log.lines())
        game.press(WHEEL[0], WHEEL[1] - 100)
        for a in range(84, -1, -6):
            time.sleep(0.03)
            game.move(round(WHEEL[0] + 100 * math.cos(math.radians(a))), round(WHEEL[1] - 100 * math.sin(math.radians(a))))
        time.sleep(0.1)
        game.release()
        log.wait_for("Showcase: wheel released", since)
        _, line = log.wait_for("Showcase: wheel angle", since)
        angle = int(re.search(r"wheel angle (-?\d+)", line).group(1))
        c.expect(80 <= angle <= 100, "the wheel turned a quarter turn clockwise (%d degrees)" % angle)
        shot = settled(game, lambda s: count(s, MARK_RIGHT, red) > 60 and count(s, MARK_TOP, red) < 20
                       and brightness(s, RING_LEFT) > held + 15)
        c.expect(count(shot, MARK_RIGHT, red) > 60 and count(shot, MARK_TOP, red) < 20,
                 "the wheel's mark moved from the top to the right")
        again = brightness(shot, RING_LEFT)
        c.expect(again > held + 15, "the released wheel is faded again (ring brightness %.0f)" % again)
        # Dragging the slider's handle to the middle halves the volume and updates its read-out.
        label_before = count(shot, VOLUME_LABEL, bright)
        since = len(log.lines())
        game.drag(SLIDER_HANDLE, (640, SLIDER_HANDLE[1]))
        log.wait_for("Showcase: volume", since)

        def logged_volumes():
            return [float(m.group(1)) for m in (re.search(r"Showcase: volume ([0-9.]+)", l)
                                                for l in log.lines()[since:]) if m]
        # The drag's last moves are logged after its first: wait for the volume to settle.
        deadline = time.time() + 60.0
        volumes = logged_volumes()
        while not (len(volumes) > 1 and 0.45 <= volumes[-1] <= 0.55) and time.time() < deadline:
            time.sleep(0.2)
            volumes = logged_volumes()
        c.expect(len(volumes) > 1 and 0.45 <= volumes[-1] <= 0.55,
                 "dragging the slider handle to the middle sets the volume to a half (%s)" % volumes[-1:])
        # "Volume 50%" has one glyph fewer than "Volume 100%" (the scene behind moves, so count text).
        label_after = count(settled(game, lambda s: count(s, VOLUME_LABEL, bright) < label_before - 20),
                            VOLUME_LABEL, bright)
        c.expect(label_after < label_before - 20,
                 "the volume read-out got shorter (%d text pixels, %d before)" % (label_after, label_before))

        c.expect(not log.has("has no glyph"), "every character of the canvas is in the font atlas")
        if c.failures:
            print("\nfailed:\n" + "\n".join(c.failures) + "\n\noutput:\n" + "\n".join(log.lines()[-25:]))
    return 1 if c.failures else 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--ridgeback", required=True)
    return run(parser.parse_args().ridgeback)


if __name__ == "__main__":
    sys.exit(main())
