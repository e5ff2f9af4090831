#!/usr/bin/env python3
"""The Showcase in a real window under Xvfb: lit terrain under a sky gradient, a live picture,
the --screenshot and --seconds options, F11 fullscreen and window resizing.

    showcase_test.py --ridgeback build/ridgeback CASE      (CASE: see CASES below)
"""

import argparse
import json
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xwindow import Game, XServer, difference, eventually, luminance, mean, read_png, spread  # noqa: E402

# Where to look, as fractions of the picture (the view is 16:9). The UI canvas covers parts of
# the edges and its layout may change, so each check runs on narrow columns across the whole
# width and most of them must pass.
COLUMNS = [0.04 + 0.04 * i for i in range(24)]
SKY_TOP = (0.015, 0.05)
SKY_LOW = (0.25, 0.29)
TERRAIN = (0.68, 0.80)
WORLD = (0.20, 0.38, 0.63, 0.64)  # props, spinning wheel, dust


def box(img, rel):
    return (int(rel[0] * img.width), int(rel[1] * img.height), int(rel[2] * img.width), int(rel[3] * img.height))


def column(img, x, rows, step=3):
    return img.region(int((x - 0.015) * img.width), int(rows[0] * img.height),
                      int((x + 0.015) * img.width), int(rows[1] * img.height), step=step)


def sky_problem(img, x):
    top, low = mean(column(img, x, SKY_TOP)), mean(column(img, x, SKY_LOW))
    if not top[2] > top[0] + 15 or not low[2] > low[0] + 15:
        return "not blue"
    if not luminance(top) + 8 < luminance(low):
        return "no gradient"
    return None


def terrain_problem(img, x):
    ground = column(img, x, TERRAIN)
    g = mean(ground)
    if luminance(g) < 70:
        return "dark"
    if not g[0] > g[2] + 10:
        return "not earth-coloured"
    if spread(ground) < 2:
        return "flat"
    return None


def check_lit_scene(img, what):
    """The sky is a blue gradient (darker overhead) and the terrain is lit and textured, in at least
    two thirds of the columns."""
    report = []
    for name, test in (("sky", sky_problem), ("terrain", terrain_problem)):
        problems = [(x, test(img, x)) for x in COLUMNS]
        bad = [(round(x, 2), p) for x, p in problems if p]
        if len(bad) > len(COLUMNS) // 3:
            report.append("%s fails in %d of %d columns: %s" % (name, len(bad), len(COLUMNS), bad))
    if report:
        raise AssertionError("%s: %s" % (what, "; ".join(report)))


def wait_for(predicate, timeout=60, what="condition"):
    deadline = time.time() + timeout
    while time.time() < deadline:
        if predicate():
            return
        time.sleep(0.2)
    raise AssertionError("timed out waiting for " + what)


def case_lit(ridgeback):
    with XServer() as x, Game(x, ridgeback, ["--scene", "Showcase"]) as game:
        eventually(lambda: check_lit_scene(game.window_shot(), "live window"))


def changed_picture(game, a):
    """A later window shot whose 3-D picture differs from a (the game moves it on as it draws)."""
    def check():
        b = game.window_shot()
        d = difference(a, b, box(a, WORLD))
        if d < 0.3:
            raise AssertionError("the picture did not change (mean difference %.2f)" % d)
        return b
    return eventually(check)


def case_animates(ridgeback):
    # The wheel spins and the dust drifts: the 3-D picture changes from frame to frame.
    with XServer() as x, Game(x, ridgeback, ["--scene", "Showcase"]) as game:
        a = game.window_shot()
        time.sleep(0.8)
        b = changed_picture(game, a)
        still = difference(a, b, box(a, (0.3, 0.015, 0.6, 0.05)))
        if still > 2.0:
            raise AssertionError("the sky flickers (mean difference %.2f)" % still)


def case_screenshot_option(ridgeback):
    out = os.path.join(tempfile.mkdtemp(prefix="rb-shot-"), "shot.png")
    with XServer() as x:
        game = Game(x, ridgeback, ["--scene", "Showcase", "--frames", "30", "--screenshot", out], wait=False)
        code = game.proc.wait(timeout=120)
        if code != 0:
            raise AssertionError("exit code %d:\n%s" % (code, game.output()))
        img = read_png(out)
        if (img.width, img.height) != (1280, 720):
            raise AssertionError("screenshot is %dx%d, not 1280x720" % (img.width, img.height))
        check_lit_scene(img, "--screenshot picture")
        # The UI is in the picture too: the canvas draws over the 3-D scene in the corners.
        if spread(img.region(0, 0, 420, 220, step=4)) < 10:
            raise AssertionError("no UI in the top-left corner of the screenshot")


def case_screenshot_errors(ridgeback):
    # A picture that cannot be written fails the run with the path in the message; a screenshot
    # without the frame to take it at is refused before a window opens.
    with XServer() as x:
        bad = "/nonexistent-dir/shot.png"
        game = Game(x, ridgeback, ["--scene", "Showcase", "--frames", "5", "--screenshot", bad], wait=False)
        code = game.proc.wait(timeout=120)
        if code == 0 or bad not in game.output():
            raise AssertionError("unwritable screenshot: exit %d, output:\n%s" % (code, game.output()))
        game = Game(x, ridgeback, ["--scene", "Showcase", "--screenshot", "shot.png"], wait=False)
        code = game.proc.wait(timeout=60)
        if code == 0 or "--frames" not in game.output():
            raise AssertionError("--screenshot without --frames: exit %d, output:\n%s" % (code, game.output()))


def run_to_end(x, ridgeback, args):
    game = Game(x, ridgeback, args, wait=False)
    code = game.proc.wait(timeout=120)
    if code != 0:
        raise AssertionError("%s: exit %d:\n%s" % (" ".join(args), code, game.output()))
    return game.output()


def case_dev_overlay_and_report(ridgeback):
    # --dev adds the frame-time read-out in the top-left corner; --report json prints the
    # window run's frame times and draw calls (what the frame-time bench reads).
    out = tempfile.mkdtemp(prefix="rb-dev-")
    with XServer() as x:
        plain, dev = os.path.join(out, "plain.png"), os.path.join(out, "dev.png")
        text = run_to_end(x, ridgeback, ["--scene", "Showcase", "--frames", "20", "--screenshot", plain,
                                         "--report", "json"])
        run_to_end(x, ridgeback, ["--scene", "Showcase", "--frames", "20", "--screenshot", dev, "--dev"])
    a, b = read_png(plain), read_png(dev)
    corner = (8, 8, 300, 100)
    if difference(a, b, corner) < 10:
        raise AssertionError("no developer overlay in the top-left corner with --dev")
    report = json.loads([line for line in text.splitlines() if line.startswith("{")][-1])
    if report["frames"] != 20 or report["scene"] != "Showcase":
        raise AssertionError("report: %s" % report)
    if not (report["frameMsMedian"] > 0 and report["frameMsP95"] >= report["frameMsMedian"]):
        raise AssertionError("report frame times: %s" % report)
    if report["drawCallsMedian"] < 20 or len(report["frameMs"]) != 19:
        raise AssertionError("report draw calls or frame list: %s" % report)


def case_seconds(ridgeback):
    # --seconds S ends a window run once S seconds of game time have passed (the frames' real
    # lengths, each counted as at most 1/3 s), as it ends a headless run; --screenshot then saves
    # that last frame.
    shot = os.path.join(tempfile.mkdtemp(prefix="rb-seconds-"), "last.png")
    with XServer() as x:
        start = time.time()
        text = run_to_end(x, ridgeback, ["--scene", "Showcase", "--seconds", "2", "--screenshot", shot,
                                         "--report", "json"])
        wall = time.time() - start
    report = json.loads([line for line in text.splitlines() if line.startswith("{")][-1])
    if not 2.0 <= report["gameTime"] < 2.0 + 1.0 / 3.0 + 1e-6:
        raise AssertionError("--seconds 2 ran %s s of game time: %s" % (report["gameTime"], text))
    if report["frames"] < 6 or wall < 2.0:
        raise AssertionError("--seconds 2 ended after %d frames, %.2f s: %s" % (report["frames"], wall, text))
    check_lit_scene(read_png(shot), "--seconds screenshot")


def case_gles(ridgeback):
    # The OpenGL ES 3.0 path (what phones run): same shaders in their ES dialect, same picture,
    # and no OpenGL error from the game's frames (--dev reports them).
    out = os.path.join(tempfile.mkdtemp(prefix="rb-gles-"), "es.png")
    with XServer() as x:
        game = Game(x, ridgeback, ["--scene", "Showcase", "--frames", "30", "--screenshot", out, "--dev"],
                    env={"RIDGEBACK_GLES": "1"}, wait=False)
        code = game.proc.wait(timeout=120)
        log = game.output()
    if code != 0 or "OpenGL ES" not in log:
        raise AssertionError("no OpenGL ES run (exit %d):\n%s" % (code, log))
    if "OpenGL error" in log:
        raise AssertionError("OpenGL errors on ES:\n" + log)
    check_lit_scene(read_png(out), "OpenGL ES picture")


def case_fullscreen(ridgeback):
    with XServer() as x, Game(x, ridgeback, ["--scene", "Showcase", "--window", "960x540"]) as game:
        if game.geometry()[2:] != (960, 540):
            raise AssertionError("--window 960x540 opened %s" % (game.geometry()[2:],))
        game.key("F11")
        wait_for(lambda: game.geometry()[2:] == (1280, 720), what="F11 to fill the 1280x720 screen")
        eventually(lambda: check_lit_scene(game.window_shot(), "fullscreen"))
        game.key("F11")
        wait_for(lambda: game.geometry()[2:] == (960, 540), what="F11 to bring the window back")
    with XServer() as x, Game(x, ridgeback, ["--scene", "Showcase", "--window", "800x450", "--fullscreen"]) as game:
        wait_for(lambda: game.geometry()[2:] == (1280, 720), what="--fullscreen to fill the screen")


def case_resize(ridgeback):
    with XServer() as x, Game(x, ridgeback, ["--scene", "Showcase"]) as game:
        x.xdotool("windowsize", game.window, 800, 450)
        wait_for(lambda: game.geometry()[2:] == (800, 450), what="the window to take 800x450")
        eventually(lambda: check_lit_scene(game.window_shot(), "after resizing to 800x450"))


def cpu_seconds(pid):
    """User + system CPU time the process has used (s)."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def case_hidden_sleeps(ridgeback):
    # A window manager unmaps a minimised window; the game must then sleep in the event queue
    # rather than render frames nobody sees, and carry on when it is shown again.
    with XServer() as x, Game(x, ridgeback, ["--scene", "Showcase"]) as game:
        x.xdotool("windowunmap", "--sync", game.window)
        time.sleep(0.5)
        before = cpu_seconds(game.proc.pid)
        time.sleep(2.0)
        used = cpu_seconds(game.proc.pid) - before
        if used > 0.3:
            raise AssertionError("the hidden game used %.2f s of CPU in 2 s (a busy loop?)" % used)
        x.xdotool("windowmap", "--sync", game.window)
        game.wait_for_picture()
        changed_picture(game, game.window_shot())  # it moves again after the window came back


CASES = {
    "hidden_sleeps": case_hidden_sleeps,
    "lit": case_lit,
    "animates": case_animates,
    "screenshot_option": case_screenshot_option,
    "screenshot_errors": case_screenshot_errors,
    "dev_overlay_and_report": case_dev_overlay_and_report,
    "gles": case_gles,
    "seconds": case_seconds,
    "fullscreen": case_fullscreen,
    "resize": case_resize,
}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--ridgeback", required=True)
    ap.add_argument("case", choices=sorted(CASES))
    a = ap.parse_args()
    CASES[a.case](a.ridgeback)
    print("ok:", a.case)


if __name__ == "__main__":
    main()
