#!/usr/bin/env python3
"""Level previews in a real window under Xvfb: --screenshot of the camera flying along a level
shows a blue sky above and the scenery's ground below, with the road and props in between
(not a blank or uniform picture).

    level_preview_test.py --ridgeback build/ridgeback LEVEL [LEVEL ...]
"""

import argparse
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xwindow import Game, XServer, luminance, mean, read_png, spread  # noqa: E402


def check(img, level):
    w, h = img.width, img.height
    sky = mean(img.region(0, int(0.02 * h), w, int(0.10 * h), step=4))
    if not sky[2] > sky[0] + 15:
        raise AssertionError("level %d: the top of the picture is not a blue sky (%s)" % (level, sky))
    ground = img.region(0, int(0.62 * h), w, int(0.98 * h), step=4)
    if luminance(mean(ground)) < 60:
        raise AssertionError("level %d: the ground is dark" % level)
    if spread(ground) < 8:
        raise AssertionError("level %d: the ground is one flat colour (no road, no props)" % level)
    horizon = img.region(0, int(0.32 * h), w, int(0.55 * h), step=4)
    if spread(horizon) < 8:
        raise AssertionError("level %d: nothing stands on the horizon" % level)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--ridgeback", required=True)
    ap.add_argument("levels", nargs="+", type=int)
    a = ap.parse_args()
    out_dir = tempfile.mkdtemp(prefix="rb-preview-")
    with XServer() as x:
        for level in a.levels:
            out = os.path.join(out_dir, "level%d.png" % level)
            game = Game(x, a.ridgeback, ["--scene", "LevelPreview", "--level", str(level), "--frames", "120",
                                         "--screenshot", out], wait=False)
            code = game.proc.wait(timeout=240)
            if code != 0:
                raise AssertionError("level %d: exit code %d:\n%s" % (level, code, game.output()))
            img = read_png(out)
            if (img.width, img.height) != (1280, 720):
                raise AssertionError("level %d: screenshot is %dx%d" % (level, img.width, img.height))
            check(img, level)
            print("ok: level", level)


if __name__ == "__main__":
    main()
