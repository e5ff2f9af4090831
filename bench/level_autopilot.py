#!/usr/bin/env python3
"""The level scene's speed: simulated seconds per wall second of an autopilot drive (headless) on
levels 1, 30 and 55 (frames of 1/60 s as the game runs, and of 0.05 s), and, with --window, the frame times of a drive in a 1280x720 window under
Xvfb (Mesa llvmpipe).

    python3 bench/level_autopilot.py [--build build] [--window]
"""

import argparse
import json
import os
import subprocess
import sys

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def headless(ridgeback, level, frame_time):
    out = subprocess.run([ridgeback, "--log-level", "error", "--frame-time", str(frame_time), "levels", "check",
                          "--level", str(level), "--json"],
                         capture_output=True, text=True, env=dict(os.environ, ALSOFT_DRIVERS="null"))
    r = json.loads(out.stdout)["levels"][0]
    return r


def window(ridgeback, level, frames):
    sys.path.insert(0, os.path.join(root, "tests", "e2e", "window"))
    from xwindow import XServer  # noqa: E402
    import tempfile
    with tempfile.TemporaryDirectory() as data, XServer() as x:
        env = dict(x.env, ALSOFT_DRIVERS="null", RIDGEBACK_UNCAPPED="1",
                   LP_NUM_THREADS=os.environ.get("LP_NUM_THREADS", "2"))
        out = subprocess.run([ridgeback, "--data-dir", data, "--log-level", "error", "--scene", "Game", "--level",
                              str(level), "--autopilot", "--frames", str(frames), "--report", "json"],
                             capture_output=True, text=True, env=env)
    return json.loads(out.stdout.strip().splitlines()[-1])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(root, "build"))
    ap.add_argument("--window", action="store_true", help="also the frame times in a window (Xvfb)")
    a = ap.parse_args()
    ridgeback = os.path.join(a.build, "ridgeback")
    print("sim s / wall s: of the whole run (set-up included) and of the drive alone")
    print(f"{'frame s':>8}  {'level':>5}  {'sim s':>7}  {'wall s':>7}  {'set-up s':>8}  {'whole':>6}  {'drive':>6}  won")
    for frame_time in (1 / 60, 0.05):
        for level in (1, 30, 55):
            r = headless(ridgeback, level, frame_time)
            drive = r["wallSeconds"] - r["loadSeconds"]
            print(f"{frame_time:>8.4f}  {level:>5}  {r['time']:>7.1f}  {r['wallSeconds']:>7.2f}  {r['loadSeconds']:>8.2f}"
                  f"  {r['time'] / r['wallSeconds']:>6.0f}  {r['time'] / drive:>6.0f}  {r['won']}")
    if a.window:
        w = window(ridgeback, 3, 600)
        print(f"window, level 3, 600 frames: frame ms median {w['frameMsMedian']:.1f}, p95 {w['frameMsP95']:.1f}, "
              f"max {w['frameMsMax']:.1f}, draw calls {w['drawCallsMedian']:.0f}")


if __name__ == "__main__":
    main()
