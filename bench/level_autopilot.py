#!/usr/bin/env python3
"""The level scene's speed.

Headless: simulated seconds per wall second of an autopilot drive on levels 1, 30 and 55 (frames
of 1/60 s as the game runs, and of 0.05 s), of the whole run (set-up included) and of the drive
alone, the median of --repeat runs; next to them the whole process's wall time of that run
(`ridgeback levels check --level N`: program start, set-up, drive and exit) and of a start-up alone
(`ridgeback --headless --scene Game --level N --frames 0`: the level built and started, no frame
run); then the wall (and CPU) time of the whole `ridgeback levels check` (all sixty levels, one
process). With --window, the frame times of a level drive in a 1280x720 window
under Xvfb (Mesa llvmpipe), the first --skip frames (set-up, first uploads) left out.

    python3 bench/level_autopilot.py [--build build] [--repeat 3] [--no-check] [--window]
"""

import argparse
import json
import os
import resource
import statistics
import subprocess
import sys
import tempfile
import time

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ENV = dict(os.environ, ALSOFT_DRIVERS="null")


def levels_check(ridgeback, frame_time, level=None):
    cmd = [ridgeback, "--log-level", "error", "--frame-time", str(frame_time), "levels", "check", "--json"]
    if level is not None:
        cmd += ["--level", str(level)]
    start = time.monotonic()
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    out = subprocess.run(cmd, capture_output=True, text=True, env=ENV)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    wall = time.monotonic() - start
    if not out.stdout.strip():
        sys.exit("level_autopilot: ridgeback printed nothing (%d):\n%s" % (out.returncode, out.stderr[-2000:]))
    j = json.loads(out.stdout)
    j["processSeconds"] = wall
    # CPU time of the process (all its threads): steadier than wall time on a busy machine.
    j["cpuSeconds"] = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return j


def startup(ridgeback, level):
    """Whole-process wall time of a headless start of the level scene: built and started, no frame."""
    with tempfile.TemporaryDirectory(prefix="rb-bench-start-") as data:
        cmd = [ridgeback, "--headless", "--data-dir", data, "--log-level", "error", "--scene", "Game", "--level",
               str(level), "--frames", "0"]
        start = time.monotonic()
        out = subprocess.run(cmd, capture_output=True, text=True, env=ENV)
        wall = time.monotonic() - start
    if out.returncode != 0:
        sys.exit("level_autopilot: start-up run failed (%d):\n%s" % (out.returncode, out.stderr[-2000:]))
    return wall


def window(ridgeback, level, frames, skip):
    sys.path.insert(0, os.path.join(root, "tests", "e2e", "window"))
    from xwindow import XServer  # noqa: E402
    with tempfile.TemporaryDirectory() as data, XServer() as x:
        env = dict(x.env, ALSOFT_DRIVERS="null", RIDGEBACK_UNCAPPED="1",
                   LP_NUM_THREADS=os.environ.get("LP_NUM_THREADS", "2"))
        out = subprocess.run([ridgeback, "--data-dir", data, "--log-level", "error", "--scene", "Game", "--level",
                              str(level), "--autopilot", "--frames", str(frames), "--report", "json"],
                             capture_output=True, text=True, env=env)
    r = json.loads(out.stdout.strip().splitlines()[-1])
    return r["frameMs"][skip:], r["drawCallsMedian"]


def percentile(values, q):
    s = sorted(values)
    return s[min(len(s) - 1, int(round(q * (len(s) - 1))))]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(root, "build"))
    ap.add_argument("--repeat", type=int, default=3, help="headless runs per level (the median is printed)")
    ap.add_argument("--no-check", action="store_true", help="leave out the whole levels check")
    ap.add_argument("--window", action="store_true", help="also the frame times in a window (Xvfb)")
    ap.add_argument("--window-level", type=int, default=3)
    ap.add_argument("--frames", type=int, default=600)
    ap.add_argument("--skip", type=int, default=30)
    a = ap.parse_args()
    ridgeback = os.path.join(a.build, "ridgeback")
    print("sim s / wall s: of the whole run (set-up included) and of the drive alone; median of %d runs" % a.repeat)
    print("process s: the whole process of that run (start, set-up, drive, exit), and its sim s / wall s;")
    print("start s: the whole process of a headless start of the level alone (--frames 0)")
    print(f"{'frame s':>8}  {'level':>5}  {'sim s':>7}  {'wall s':>7}  {'set-up s':>8}  {'whole':>6}  {'drive':>6}"
          f"  {'process s':>9}  {'process':>7}  {'start s':>7}  won")
    starts = {}
    for frame_time in (1 / 60, 0.05):
        for level in (1, 30, 55):
            checks = [levels_check(ridgeback, frame_time, level) for _ in range(a.repeat)]
            runs = [c["levels"][0] for c in checks]
            wall = statistics.median(r["wallSeconds"] for r in runs)
            load = statistics.median(r["loadSeconds"] for r in runs)
            drive = statistics.median(r["wallSeconds"] - r["loadSeconds"] for r in runs)
            process = statistics.median(c["processSeconds"] for c in checks)
            if level not in starts:
                starts[level] = statistics.median(startup(ridgeback, level) for _ in range(a.repeat))
            r = runs[0]
            print(f"{frame_time:>8.4f}  {level:>5}  {r['time']:>7.1f}  {wall:>7.3f}  {load:>8.3f}"
                  f"  {r['time'] / wall:>6.0f}  {r['time'] / drive:>6.0f}  {process:>9.3f}  {r['time'] / process:>7.0f}"
                  f"  {starts[level]:>7.3f}  {all(x['won'] for x in runs)}")
    if not a.no_check:
        j = levels_check(ridgeback, 1 / 60)
        sim = sum(r["time"] for r in j["levels"])
        won = sum(1 for r in j["levels"] if r["won"])
        print(f"levels check (all sixty, one process, frames of 1/60 s): {won}/{len(j['levels'])} won, "
              f"{sim:.0f} s simulated, wall {j['wallSeconds']:.2f} s (process {j['processSeconds']:.2f} s, "
              f"CPU {j['cpuSeconds']:.2f} s), {sim / j['wallSeconds']:.0f} sim s / wall s")
    if a.window:
        ms, calls = window(ridgeback, a.window_level, a.frames, a.skip)
        print(f"window 1280x720, level {a.window_level}, autopilot, {a.frames} frames (first {a.skip} left out), "
              f"LP_NUM_THREADS={os.environ.get('LP_NUM_THREADS', '2')}: frame ms median {statistics.median(ms):.2f}, "
              f"p95 {percentile(ms, 0.95):.2f}, max {max(ms):.2f}, draw calls {calls:.0f}")


if __name__ == "__main__":
    main()
