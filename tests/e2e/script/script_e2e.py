#!/usr/bin/env python3
"""End-to-end checks of scripted play that need more than one run or a table of cases.

    script_e2e.py --ridgeback BUILD/ridgeback CASE

Cases:
  failures         each failing line reports FILE:LINE: expected …, got … and exits 1
  bad_scripts      wrong lines are all reported before anything runs, and the run exits 2
  replay           a 60 s ProvingGround drive on random keys, recorded, replays to the same
                   stateHash in a separate process; a changed input names its frame; changed
                   content is refused
  replay_window    the same drive recorded in a window under Xvfb replays headless
  window_script    the Showcase script passes in a window under Xvfb, and its screenshot is a PNG
"""

import argparse
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "window"))


def run(ridgeback, args, env=None, timeout=600):
    e = dict(os.environ, ALSOFT_DRIVERS="null")
    if env:
        e.update(env)
    p = subprocess.run([ridgeback] + args, capture_output=True, text=True, env=e, timeout=timeout)
    return p.returncode, p.stdout, p.stderr


def report_of(stdout):
    lines = [l for l in stdout.splitlines() if l.startswith("{")]
    if not lines:
        raise AssertionError("no JSON report in:\n" + stdout)
    return json.loads(lines[-1])


class Check:
    def __init__(self):
        self.failures = []

    def expect(self, ok, what):
        if not ok:
            self.failures.append(what)
            print("FAIL:", what)

    def done(self):
        if self.failures:
            sys.exit("%d checks failed" % len(self.failures))
        print("all checks passed")


def play(ridgeback, tmp, text, scene="Showcase", extra=()):
    path = os.path.join(tmp, "case.rbs")
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    data = os.path.join(tmp, "data")
    shutil.rmtree(data, ignore_errors=True)
    return run(ridgeback, ["--headless", "--scene", scene, "--script", path, "--data-dir", data,
                           "--report", "json"] + list(extra)), path


# Each failing line: the script, the scene, and the first line of standard error after "FILE:".
FAILURES = [
    # (script, scene, message after "case.rbs:")
    ("expect scene Empty\n", "Showcase", "1: expected scene Empty, got scene Showcase"),
    ("wait 0.1\nexpect pref Coins 3\n", "Showcase", "2: expected pref Coins 3, got pref Coins absent"),
    ("set Coins 4\nexpect pref Coins 3\n", "Showcase", "2: expected pref Coins 3, got pref Coins 4"),
    ("set Coins 4\nexpect pref Coins absent\n", "Showcase", "2: expected pref Coins absent, got pref Coins 4"),
    ("set R 0.5\nexpect pref R 0.5002\n", "Showcase", "2: expected pref R 0.5002, got pref R 0.5"),
    ("expect active Nowhere\n", "Showcase", "1: expected Nowhere active, got no object at Nowhere"),
    ("expect active /Panel/Coins\n", "Showcase", "1: expected /Panel/Coins active, got no object at /Panel/Coins"),
    ("expect inactive AddCoin\n", "Showcase", "1: expected AddCoin inactive, got AddCoin active"),
    ("expect text Coins \"金币 9\"\n", "Showcase", "1: expected text \"金币 9\" at Coins, got \"金币 0\""),
    ("expect text AddCoin \"x\"\n", "Showcase", "1: expected text \"x\" at AddCoin, got \"+1 金币\""),
    ("expect text Wheel \"x\"\n", "Showcase", "1: expected text \"x\" at Wheel, got no Text at Wheel"),
    ("expect text-contains Coins \"9\"\n", "Showcase", "1: expected text containing \"9\" at Coins, got \"金币 0\""),
    ("expect shown \"Game over\"\n", "Showcase", "1: expected a shown text containing \"Game over\", got texts "),
    ("expect not-shown \"金币\"\n", "Showcase", "1: expected no shown text containing \"金币\", got texts \"金币 0\""),
    ("expect color AddCoin 1 1 1 1\n", "Showcase", "1: expected colour 1 1 1 1 at AddCoin, got colour 0.93 0.45 0.12 1"),
    ("expect position TestCar x 5\n", "ProvingGround", "1: expected TestCar x 5 (± 0.01), got TestCar x 0"),
    ("expect timescale 0.5\n", "Showcase", "1: expected time scale 0.5, got time scale 1"),
    ("expect volume 0.3\n", "Showcase", "1: expected volume 0.3, got volume 1"),
    ("expect log \"never said\"\n", "Showcase", "1: expected a log line containing \"never said\", got "),
    ("expect bridge \"showVideo\"\n", "Showcase", "1: expected a bridge message containing \"showVideo\", got no bridge message since the last check"),
    ("click AddCoin\nexpect sound ShowcaseClick\nexpect sound ShowcaseClick\n", "Showcase",
     "3: expected sound ShowcaseClick, got no sound since the last check"),
    ("expect field Nobody.nothing 3\n", "Showcase", "1: expected Nobody.nothing = 3, got no target Nobody"),
    ("until text Coins \"金币 1\" 0.5\n", "Showcase", "1: expected text \"金币 1\" at Coins within 0.5 s, got \"金币 0\""),
    ("wait-scene Showcase 0.2\n", "Showcase", "1: expected a load of scene Showcase within 0.2 s, got none after"),
    ("click Nowhere/Button\n", "Showcase", "1: expected an active UI object at Nowhere/Button, got no object at Nowhere/Button"),
    ("click TestCar\n", "ProvingGround", "1: expected an active UI object at TestCar, got TestCar is not on a canvas"),
    ("click-component Slider 2\n", "Showcase",
     "1: expected an active object with a Slider component (number 2), got 1 such objects"),
    ("drag Nowhere 1 1 1\n", "Showcase", "1: expected an active UI object at Nowhere, got no object at Nowhere"),
    ("call AddCoin Explode\n", "Showcase", "1: expected to call AddCoin Explode, got no component of AddCoin with an operation Explode"),
    ("call Nobody Explode\n", "Showcase", "1: expected to call Nobody Explode, got no target Nobody"),
    ("autopilot on\n", "Showcase", "1: expected to autopilot on, got no GameManager in this scene"),
    ("field AddCoin.speed 3\n", "Showcase", "1: expected to field AddCoin.speed 3, got no field speed on AddCoin"),
    ("field KzVehicleBase.speed 3\n", "ProvingGround",
     "1: expected to field KzVehicleBase.speed 3, got KzVehicleController.speed: read from the car's state"),
    ("expect field KzVehicleBase.gear -1\n", "ProvingGround", "1: expected KzVehicleBase.gear = -1, got KzVehicleBase.gear = "),
]


def case_failures(ridgeback):
    c = Check()
    with tempfile.TemporaryDirectory() as tmp:
        for text, scene, message in FAILURES:
            (rc, out, err), path = play(ridgeback, tmp, text, scene)
            first = err.splitlines()[0] if err else ""
            # The log goes to standard error too: find the failure line itself.
            lines = [l for l in err.splitlines() if l.startswith(path + ":")]
            got = lines[0][len(path) + 1:] if lines else first
            c.expect(rc == 1, "%r: exit 1, got %d" % (text, rc))
            c.expect(got.startswith(message), "%r:\n  expected %r\n  got      %r" % (text, message, got))
            c.expect("last log lines:" in err, "%r: the log tail follows the failure" % text)
            line = int(message.split(":")[0])
            try:
                rep = report_of(out)
                c.expect(rep["script"]["failedLine"] == line, "%r: report failedLine %d, got %r" %
                         (text, line, rep.get("script")))
            except AssertionError as e:
                c.expect(False, str(e))
        # A run that ends before the script does fails on the line it was at.
        (rc, out, err), path = play(ridgeback, tmp, "wait 1\nwait 10\n", extra=["--frames", "120"])
        c.expect(rc == 1, "a run cut short exits 1, got %d" % rc)
        c.expect(path + ":2: expected the script to go on (wait 10), got the run ending after 120 frames" in err, err)
        # Every line ran: exit 0 and failedLine null.
        (rc, out, err), path = play(ridgeback, tmp, "wait-frames 2\n# done\n")
        c.expect(rc == 0 and report_of(out)["script"] == {"lines": 1, "failedLine": None}, out + err)
    c.done()


def case_bad_scripts(ridgeback):
    c = Check()
    with tempfile.TemporaryDirectory() as tmp:
        text = "# a script with mistakes\nexpect scene Showcase\nscene Nowhere\nhold Space\n" \
               "expect text \"unclosed\nset Coins 1\nfly away\n"
        (rc, out, err), path = play(ridgeback, tmp, text)
        c.expect(rc == 2, "a bad script exits 2, got %d" % rc)
        for line, message in [(3, "unknown scene 'Nowhere'"), (4, "usage: hold NAME SECONDS"),
                              (5, "unterminated double quote"), (7, "unknown command 'fly'")]:
            c.expect("%s:%d: %s" % (path, line, message) in err, "line %d: %s in:\n%s" % (line, message, err))
        c.expect(":2:" not in err and ":6:" not in err, "good lines are not reported:\n" + err)
        c.expect(out.strip() == "", "nothing ran (no report): " + out)
        rc, out, err = run(ridgeback, ["--headless", "--script", os.path.join(tmp, "missing.rbs")])
        c.expect(rc != 0 and "missing.rbs" in err, "a missing script is named: %d %s" % (rc, err))
    c.done()


def drive_script(seed, seconds=60.0):
    """Random keys for `seconds` on the frame clock: gas, brake, steering and handbrake, often together."""
    rng = random.Random(seed)
    keys = ["UpArrow", "DownArrow", "LeftArrow", "RightArrow", "Space", "W", "A", "D", "LeftShift", "LeftAlt"]
    lines = ["# generated: random keys for %.0f s (seed %d)" % (seconds, seed)]
    held = set()
    t = 0.0
    while t < seconds:
        k = rng.choice(keys)
        if k in held:
            lines.append("key up " + k)
            held.discard(k)
        else:
            lines.append("key down " + k)
            held.add(k)
        if rng.random() < 0.2:
            lines.append("key tap " + rng.choice(["Return", "N", "K", "Alpha1", "Alpha2"]))
        # Seconds of the frame clock: whatever the drive does is recorded and must replay, so on
        # a busy machine (fewer, longer frames) it checks as much and takes no longer.
        dt = round(rng.uniform(0.05, 1.5), 3)
        lines.append("wait %g" % dt)
        t += dt
    for k in sorted(held):
        lines.append("key up " + k)
    return "\n".join(lines) + "\n"


def record_and_replay(ridgeback, tmp, c, window):
    script = os.path.join(tmp, "drive.rbs")
    with open(script, "w") as f:
        f.write(drive_script(20260 + (1 if window else 0)))
    rec = os.path.join(tmp, "drive.rec")
    data = os.path.join(tmp, "data")
    # Saved progress at the start is part of the recording.
    rc, out, err = run(ridgeback, ["progress", "reset", "--yes", "--data-dir", data])
    args = ["--scene", "ProvingGround", "--script", script, "--record", rec, "--data-dir", data, "--report", "json"]
    if window:
        from xwindow import XServer
        with XServer() as x:
            env = dict(x.env, LP_NUM_THREADS=os.environ.get("LP_NUM_THREADS", "2"))
            rc, out, err = run(ridgeback, args, env=env)
    else:
        rc, out, err = run(ridgeback, ["--headless"] + args)
    c.expect(rc == 0, "the recorded run exits 0, got %d:\n%s" % (rc, err[-3000:]))
    if rc != 0:
        return None
    recorded = report_of(out)
    c.expect(recorded["gameTime"] > 59.0, "the drive lasted 60 s: %r" % recorded["gameTime"])
    rc, out, err = run(ridgeback, ["--replay", rec, "--report", "json"])
    c.expect(rc == 0, "the replay exits 0, got %d:\n%s" % (rc, err[-3000:]))
    if rc == 0:
        replayed = report_of(out)
        c.expect(replayed["stateHash"] == recorded["stateHash"],
                 "same stateHash: recorded %s, replayed %s" % (recorded["stateHash"], replayed["stateHash"]))
        c.expect(replayed["frames"] == recorded["frames"], "same frames")
    return rec


def content_dir(ridgeback):
    """The content root the game uses: RIDGEBACK_CONTENT_DIR, else content/ next to the binary."""
    env = os.environ.get("RIDGEBACK_CONTENT_DIR")
    if env:
        return env
    beside = os.path.join(os.path.dirname(os.path.abspath(ridgeback)), "content")
    return beside if os.path.isdir(beside) else os.path.join(HERE, "..", "..", "..", "content")


def case_replay(ridgeback):
    c = Check()
    with tempfile.TemporaryDirectory() as tmp:
        rec = record_and_replay(ridgeback, tmp, c, window=False)
        if rec:
            # One frame's input changed: the replay names the first frame whose state differs.
            with open(rec) as f:
                lines = f.read().splitlines()
            frame = json.loads(lines[600])
            n = frame["f"]
            frame.setdefault("in", {})["held"] = ["UpArrow", "RightArrow"] if frame.get("in", {}).get("held") != [
                "UpArrow", "RightArrow"] else ["DownArrow"]
            lines[600] = json.dumps(frame)
            bad = os.path.join(tmp, "changed.rec")
            with open(bad, "w") as f:
                f.write("\n".join(lines) + "\n")
            rc, out, err = run(ridgeback, ["--replay", bad])
            c.expect(rc == 1, "a changed recording exits 1, got %d" % rc)
            c.expect("frame %d differs" % (n + 1) in err or "frame %d differs" % n in err,
                     "the first differing frame (%d or the next) is named:\n%s" % (n, err))
            # Changed content: refused before it runs.
            content = os.path.join(tmp, "content")
            shutil.copytree(content_dir(ridgeback), content)
            with open(os.path.join(content, "extra.json"), "w") as f:
                f.write("{}")
            rc, out, err = run(ridgeback, ["--replay", rec, "--content-dir", content])
            c.expect(rc == 1 and "the content changed since the recording" in err, "%d %s" % (rc, err))
            # A run killed while recording: the frames written so far replay, half a line at the end is dropped.
            cut = os.path.join(tmp, "killed.rec")
            with open(rec) as f:
                text = f.read()
            with open(cut, "w") as f:
                f.write(text[:len(text) * 2 // 3])
            rc, out, err = run(ridgeback, ["--replay", cut, "--report", "json"])
            c.expect(rc == 0, "a cut recording replays what it holds, got %d: %s" % (rc, err[-2000:]))
            # A UI run with the script's own actions (set, delete, field, scene) replays too.
            ui = os.path.join(tmp, "ui.rec")
            rc, out, err = run(ridgeback, ["--headless", "--scene", "Showcase", "--script",
                                           os.path.join(HERE, "showcase_commands.rbs"), "--record", ui,
                                           "--data-dir", os.path.join(tmp, "ui-data"), "--report", "json"])
            c.expect(rc == 0, "the Showcase script runs: %d %s" % (rc, err[-2000:]))
            with open(ui) as f:
                c.expect('["set","Coins","12"]' in f.read(), "the actions are in the recording")
            rc2, out2, err2 = run(ridgeback, ["--replay", ui, "--report", "json"])
            c.expect(rc2 == 0 and rc == 0 and report_of(out2)["stateHash"] == report_of(out)["stateHash"],
                     "the Showcase run replays: %d %s" % (rc2, err2[-2000:]))
            # Not a recording at all.
            rc, out, err = run(ridgeback, ["--replay", os.path.join(HERE, "proving_drive.rbs")])
            c.expect(rc == 2 and "proving_drive.rbs:1:" in err, "%d %s" % (rc, err))
    c.done()


def case_replay_window(ridgeback):
    c = Check()
    with tempfile.TemporaryDirectory() as tmp:
        rec = record_and_replay(ridgeback, tmp, c, window=True)
        if rec:
            with open(rec) as f:
                header = json.loads(f.readline())
                dts = {json.loads(l).get("dt") for l in f if '"dt"' in l}
            c.expect(header["windowed"] is True, "the header says window")
            c.expect(len(dts) > 1, "the window run's own frame lengths are in the recording")
    c.done()


def case_window_script(ridgeback):
    """The Showcase script passes in a real window too, where `screenshot` writes a PNG."""
    from xwindow import XServer
    c = Check()
    with tempfile.TemporaryDirectory() as tmp:
        shot = os.path.join(tmp, "shot.png")
        with open(os.path.join(HERE, "showcase_commands.rbs"), encoding="utf-8") as f:
            text = f.read().replace("screenshot ignored-headless.png", 'screenshot "%s"' % shot)
        script = os.path.join(tmp, "window.rbs")
        with open(script, "w", encoding="utf-8") as f:
            f.write(text)
        with XServer() as x:
            env = dict(x.env, LP_NUM_THREADS=os.environ.get("LP_NUM_THREADS", "2"))
            rc, out, err = run(ridgeback, ["--scene", "Showcase", "--script", script, "--data-dir",
                                           os.path.join(tmp, "data"), "--report", "json"], env=env)
        c.expect(rc == 0, "the script passes in a window, got %d:\n%s" % (rc, err[-3000:]))
        c.expect(rc != 0 or report_of(out)["script"]["failedLine"] is None, out)
        c.expect(os.path.isfile(shot) and os.path.getsize(shot) > 1000, "the screenshot was written")
        with open(shot, "rb") as f:
            c.expect(f.read(8) == b"\x89PNG\r\n\x1a\n", "it is a PNG")
    c.done()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--ridgeback", required=True)
    ap.add_argument("case", choices=["failures", "bad_scripts", "replay", "replay_window", "window_script"])
    a = ap.parse_args()
    {"failures": case_failures, "bad_scripts": case_bad_scripts, "replay": case_replay,
     "replay_window": case_replay_window, "window_script": case_window_script}[a.case](a.ridgeback)


if __name__ == "__main__":
    main()
