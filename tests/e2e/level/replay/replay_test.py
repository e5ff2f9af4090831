#!/usr/bin/env python3
"""A keyboard drive of a level recorded in a window (private X server, 1280x720) replays headless
to the same state: the replay compares every frame's state digest and reports the stateHash.

    replay_test.py <ridgeback> <script.rbs>
"""

import json
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "window"))
from xwindow import XServer  # noqa: E402


def last_json(text):
    for line in reversed(text.strip().splitlines()):
        if line.startswith("{"):
            return json.loads(line)
    return None


def main():
    ridgeback, script = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as tmp:
        rec = os.path.join(tmp, "drive.rec")
        with XServer() as x:
            env = dict(x.env, ALSOFT_DRIVERS="null", LP_NUM_THREADS=os.environ.get("LP_NUM_THREADS", "2"))
            played = subprocess.run([ridgeback, "--data-dir", os.path.join(tmp, "data"), "--scene", "Game", "--level", "2",
                                     "--seed", "7", "--script", script, "--record", rec, "--report", "json"],
                                    capture_output=True, text=True, env=env, timeout=600)
        if played.returncode != 0:
            sys.exit(f"recording run failed ({played.returncode}):\n{played.stderr[-2000:]}")
        replay = subprocess.run([ridgeback, "--replay", rec, "--report", "json"], capture_output=True, text=True,
                                env=dict(os.environ, ALSOFT_DRIVERS="null"), timeout=600)
        if replay.returncode != 0:
            sys.exit(f"replay differs ({replay.returncode}):\n{replay.stderr[-2000:]}")
        report = last_json(replay.stdout)
        if not report or not report.get("stateHash"):
            sys.exit(f"replay reported no stateHash: {replay.stdout[-500:]}")
        recorded = last_json(played.stdout) or {}
        if recorded.get("stateHash") and recorded["stateHash"] != report["stateHash"]:
            sys.exit(f"stateHash {report['stateHash']} != recorded {recorded['stateHash']}")
        print(f"replayed to stateHash {report['stateHash']} (recorded {recorded.get('stateHash', 'not reported')})")


if __name__ == "__main__":
    main()
