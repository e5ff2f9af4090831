#!/usr/bin/env python3
"""Takes the diagnostics screenshots (telemetry table, contact lines, force cones on a car in
motion) in a private X server (1280x720) into docs/screenshots/.

    tools/diagnostics/diag_screenshots.py [build-dir]     (default: build)
"""

import os
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.dirname(os.path.dirname(here))
sys.path.insert(0, os.path.join(root, "tests", "e2e", "window"))
from xwindow import XServer  # noqa: E402

# (scene arguments, script lines); OUT/ is the screenshot folder.
SHOTS = [
    # The proving ground's circle: cornering loads and the combined tyre force cones.
    (["--scene", "ProvingGround", "--scenario", "circle"],
     ["key tap B", "wait 7", "screenshot OUT/telemetry_proving_circle.png"]),
    # The same with the lateral (red) and longitudinal (blue) cones apart.
    (["--scene", "ProvingGround", "--scenario", "circle"],
     ["key tap B", "wait-frames 2", "field KzForceCones.combinedTireForce false", "wait 7",
      "screenshot OUT/force_cones_separate.png"]),
    # A level with --dev, the autopilot driving: the table and the cones over the HUD.
    (["--scene", "Game", "--level", "3", "--dev"],
     ["autopilot on", "wait 5", "key tap B", "wait 4", "screenshot OUT/telemetry_level.png"]),
    # The step paused with F6 (a script does not run while the step is held, so the driver's own
    # --screenshot at a frame count takes this one).
    (["--scene", "ProvingGround", "--frames", "260", "--screenshot", "OUT/telemetry_paused.png"],
     ["key tap B", "hold UpArrow 2", "key tap F6", "wait 30"]),
]


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build")
    out = os.path.join(root, "docs", "screenshots")
    os.makedirs(out, exist_ok=True)
    code = 0
    with tempfile.TemporaryDirectory() as tmp, XServer() as x:
        env = dict(x.env, ALSOFT_DRIVERS="null", LP_NUM_THREADS=os.environ.get("LP_NUM_THREADS", "2"))
        for i, (args, lines) in enumerate(SHOTS):
            path = os.path.join(tmp, "shot%d.rbs" % i)
            with open(path, "w", encoding="utf-8") as f:
                f.write("\n".join(lines).replace("OUT/", out + "/") + "\n")
            args = [a.replace("OUT/", out + "/") for a in args]
            if "--screenshot" in args:
                # The run ends at its frame count in the middle of the script's wait: the picture counts.
                shot = args[args.index("--screenshot") + 1]
                if os.path.exists(shot):
                    os.remove(shot)
                subprocess.call([os.path.join(build, "ridgeback"), "--data-dir", os.path.join(tmp, "data%d" % i),
                                 "--seed", "1", "--script", path] + args, env=env, stderr=subprocess.DEVNULL)
                code |= 0 if os.path.exists(shot) else 1
                continue
            code |= subprocess.call([os.path.join(build, "ridgeback"), "--data-dir", os.path.join(tmp, "data%d" % i),
                                     "--seed", "1", "--script", path] + args, env=env)
    sys.exit(code)


if __name__ == "__main__":
    main()
