#!/usr/bin/env python3
"""Screenshots of a level's moving things in a private X server (1280x720), into docs/screenshots/:
a sliding block on the road of level 40 (taken as it reaches its inner end) and the balloon above
level 3. The level scene's free camera is placed by script where the level file says the mover is.

    tools/levelscene/mover_screenshots.py [build-dir] [out-dir]     (default: build, docs/screenshots)
"""

import json
import math
import os
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.dirname(os.path.dirname(here))
sys.path.insert(0, os.path.join(root, "tests", "e2e", "window"))
from xwindow import XServer  # noqa: E402


def level(build, n):
    with open(os.path.join(build, "content", "Levels", "Level%d.level.json" % n), encoding="utf-8") as f:
        return json.load(f)


def fly(script, pos, heading, pitch):
    """Script lines that hand the view to the free camera and put it at pos, turned so."""
    # (Two frames after the switch, so that the free view has started and taken its first angles.)
    return ["call DevCamera Toggle", "wait-frames 2",
            "field FreeCamera.m_Pos [%.2f,%.2f,%.2f]" % tuple(pos),
            "field FreeCamera.m_rotH %.1f" % heading,
            "field FreeCamera.m_rotV %.1f" % pitch] + script


def slider_script(d, out):
    m = d["movers"][0]
    p, side = m["p"], m["dir"]
    yaw = math.radians(m["yaw"])
    fwd = (math.sin(yaw), math.cos(yaw))
    mid = (m["max"] - m["min"]) * 0.5 + 1.6 + m["size"][0] * 0.5  # the block's middle from the centre line
    centre = (p[0] - side[0] * mid, p[2] - side[2] * mid)
    eye = (centre[0] - fwd[0] * 13 - side[0] * 1.5, p[1] + 3.2, centre[1] - fwd[1] * 13 - side[2] * 1.5)
    # The block is at its inner end when the sine is at -1: fixed time (k + 3/4) / frequency.
    period = 1.0 / m["freq"]
    at = 0.75 * period + period
    return fly(["wait-game %.2f" % (at - 0.3), "screenshot %s" % out], eye, m["yaw"], 9.0)


def balloon_script(d, out):
    pts = d["paths"][0]["points"]
    c = [sum(q[i] for q in pts) / len(pts) for i in range(3)]
    road = d["road"]["points"]
    r = min(road, key=lambda q: math.dist((q[0], q[2]), (c[0], c[2])))
    eye = (r[0], r[1] + 2.5, r[2])
    dx, dz = c[0] - eye[0], c[2] - eye[2]
    heading = math.degrees(math.atan2(dx, dz))
    pitch = -math.degrees(math.atan2(c[1] - eye[1], math.hypot(dx, dz))) * 0.6  # the balloon high, the land low
    return fly(["wait-game 2", "screenshot %s" % out], eye, heading, pitch)


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build")
    out = sys.argv[2] if len(sys.argv) > 2 else os.path.join(root, "docs", "screenshots")
    os.makedirs(out, exist_ok=True)
    shots = [(40, slider_script(level(build, 40), os.path.join(out, "level40_slider.png"))),
             (3, balloon_script(level(build, 3), os.path.join(out, "level3_balloon.png")))]
    code = 0
    with tempfile.TemporaryDirectory() as tmp, XServer() as x:
        env = dict(x.env, ALSOFT_DRIVERS="null", LP_NUM_THREADS=os.environ.get("LP_NUM_THREADS", "2"))
        for n, lines in shots:
            path = os.path.join(tmp, "level%d.rbs" % n)
            with open(path, "w", encoding="utf-8") as f:
                f.write("\n".join(lines) + "\n")
            code |= subprocess.call([os.path.join(build, "ridgeback"), "--data-dir", os.path.join(tmp, "data%d" % n),
                                     "--scene", "Game", "--level", str(n), "--seed", "1", "--script", path], env=env)
    sys.exit(code)


if __name__ == "__main__":
    main()
