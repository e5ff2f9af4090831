#!/usr/bin/env python3
"""Takes the level scene's screenshots in a private X server (1280x720) into docs/screenshots/.

    tools/levelscene/level_screenshots.py [build-dir]     (default: build)
"""

import os
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.dirname(os.path.dirname(here))
sys.path.insert(0, os.path.join(root, "tests", "e2e", "window"))
from xwindow import XServer  # noqa: E402


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build")
    out = os.path.join(root, "docs", "screenshots")
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(here, "level_screenshots.rbs"), encoding="utf-8") as f:
        script = f.read().replace("OUT/", out + "/")
    with tempfile.TemporaryDirectory() as tmp, XServer() as x:
        path = os.path.join(tmp, "shots.rbs")
        with open(path, "w", encoding="utf-8") as f:
            f.write(script)
        env = dict(x.env, ALSOFT_DRIVERS="null", LP_NUM_THREADS=os.environ.get("LP_NUM_THREADS", "2"))
        code = subprocess.call([os.path.join(build, "ridgeback"), "--data-dir", os.path.join(tmp, "data"),
                                "--scene", "Game", "--level", "3", "--seed", "1", "--script", path], env=env)
    sys.exit(code)


if __name__ == "__main__":
    main()
