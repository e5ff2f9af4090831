#!/usr/bin/env python3
"""Runs a command with DISPLAY set to a private Xvfb (1280x720x24) and returns its exit code.

    run_in_x.py <program> [args...]
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xwindow import XServer  # noqa: E402


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: run_in_x.py <program> [args...]")
    with XServer() as x:
        env = dict(x.env, ALSOFT_DRIVERS="null", LP_NUM_THREADS=os.environ.get("LP_NUM_THREADS", "2"))
        sys.exit(subprocess.call(sys.argv[1:], env=env))


if __name__ == "__main__":
    main()
