#!/usr/bin/env python3
"""Plays a menu script in a real 1280x720 window under Xvfb (as rb_script_test does headless) and
checks that every line ran: python3 window_script.py RIDGEBACK SCRIPT [ARGS…]"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "window"))
from xwindow import XServer  # noqa: E402


def main():
    ridgeback, script, extra = sys.argv[1], sys.argv[2], sys.argv[3:]
    data = tempfile.mkdtemp(prefix="rb-menu-window-")
    with XServer() as x:
        env = dict(x.env, ALSOFT_DRIVERS="null", LP_NUM_THREADS=os.environ.get("LP_NUM_THREADS", "2"))
        run = subprocess.run([ridgeback, "--script", script, "--data-dir", data] + extra, env=env,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=500)
    out = run.stdout.decode(errors="replace")
    if run.returncode != 0 or "lines ran" not in out:
        print(out[-4000:])
        print("exit %d" % run.returncode)
        return 1
    print([line for line in out.splitlines() if "lines ran" in line][-1])
    return 0


if __name__ == "__main__":
    sys.exit(main())
