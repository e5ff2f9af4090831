#!/usr/bin/env python3
"""Start to an interactive menu: the wall time from launching build/ridgeback to the first frame
whose buttons take clicks (the menu's log line "Menu: ready for input"), headless and in a
1280x720 window under Xvfb, over several runs on a fresh data directory each. Prints figures;
asserts nothing.

    python3 bench/menu_startup.py [--ridgeback build/ridgeback] [--runs 7]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e", "window"))


def time_to_ready(cmd, env):
    data = tempfile.mkdtemp(prefix="rb-menu-bench-")
    try:
        start = time.perf_counter()
        proc = subprocess.Popen(cmd + ["--data-dir", data, "--scenario", "menu-ready"], env=env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        ready = None
        for line in proc.stderr:
            if "Menu: ready for input" in line:
                ready = time.perf_counter() - start
                break
        proc.stderr.close()
        proc.wait(timeout=60)
        if ready is None:
            raise RuntimeError("the menu never reported ready: %s" % " ".join(cmd))
        return ready
    finally:
        shutil.rmtree(data, ignore_errors=True)


def report(name, samples):
    ms = sorted(s * 1000 for s in samples)
    print("%-9s median %6.1f ms   min %6.1f ms   max %6.1f ms   (%d runs)" %
          (name, statistics.median(ms), ms[0], ms[-1], len(ms)))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--ridgeback", default=os.path.join(ROOT, "build", "ridgeback"))
    ap.add_argument("--runs", type=int, default=7)
    a = ap.parse_args()
    env = dict(os.environ, ALSOFT_DRIVERS="null")
    print("start to an interactive menu (launch -> first frame that accepts a click)")
    report("headless", [time_to_ready([a.ridgeback, "--headless"], env) for _ in range(a.runs)])
    from xwindow import XServer
    with XServer() as x:
        wenv = dict(x.env, ALSOFT_DRIVERS="null")
        report("windowed", [time_to_ready([a.ridgeback], wenv) for _ in range(a.runs)])
        # For scale: the whole run of one frame of the empty scene in a window (window, GL context,
        # shaders, start-up and shut-down), which no scene can be faster than.
        base = []
        for _ in range(a.runs):
            data = tempfile.mkdtemp(prefix="rb-menu-bench-")
            start = time.perf_counter()
            subprocess.run([a.ridgeback, "--scene", "Empty", "--frames", "1", "--data-dir", data], env=wenv,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
            base.append(time.perf_counter() - start)
            shutil.rmtree(data, ignore_errors=True)
        report("empty-win", base)


if __name__ == "__main__":
    main()
