#!/usr/bin/env python3
"""Frame time and draw calls of the Showcase scene at 1280x720 in a real window under Xvfb.

    bench/showcase_frametime.py [--ridgeback build/ridgeback] [--frames 600] [--skip 30]

Runs the game uncapped (no vsync, no 60 Hz cap) with shadows on and off, and prints, for each,
the median, 95th percentile and worst frame time (the work of a frame up to the buffer swap) and
the draw calls per frame. The first --skip frames (scene set-up, first uploads) are left out.
Software rendering (llvmpipe) uses LP_NUM_THREADS threads when set.
"""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile


def percentile(values, q):
    s = sorted(values)
    return s[min(len(s) - 1, int(round(q * (len(s) - 1))))]


def run(ridgeback, frames, scenario):
    if shutil.which("xvfb-run") is None:
        sys.exit("showcase_frametime: xvfb-run is not installed (scripts/setup installs it)")
    env = dict(os.environ, ALSOFT_DRIVERS="null", RIDGEBACK_UNCAPPED="1",
               XDG_DATA_HOME=tempfile.mkdtemp(prefix="rb-bench-"))
    cmd = ["xvfb-run", "-a", "-s", "-screen 0 1280x720x24", ridgeback, "--scene", "Showcase",
           "--frames", str(frames), "--report", "json", "--log-level", "warning"]
    if scenario:
        cmd += ["--scenario", scenario]
    out = subprocess.run(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=900)
    if out.returncode != 0:
        sys.exit("showcase_frametime: ridgeback failed (%d):\n%s" % (out.returncode, out.stderr[-2000:]))
    line = [l for l in out.stdout.splitlines() if l.startswith("{")][-1]
    return json.loads(line)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--ridgeback", default=os.path.join(here, "..", "build", "ridgeback"))
    ap.add_argument("--frames", type=int, default=600)
    ap.add_argument("--skip", type=int, default=30)
    a = ap.parse_args()
    print("Showcase at 1280x720 under Xvfb, %d frames (first %d left out), LP_NUM_THREADS=%s"
          % (a.frames, a.skip, os.environ.get("LP_NUM_THREADS", "default")))
    for label, scenario in (("shadows on ", None), ("shadows off", "showcase-no-shadows")):
        r = run(a.ridgeback, a.frames, scenario)
        ms = r["frameMs"][a.skip:]
        print("  %s: median %6.2f ms   p95 %6.2f ms   max %6.2f ms   mean %6.2f ms   draw calls %d"
              % (label, statistics.median(ms), percentile(ms, 0.95), max(ms), statistics.mean(ms),
                 r["drawCallsMedian"]))


if __name__ == "__main__":
    main()
