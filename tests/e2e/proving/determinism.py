#!/usr/bin/env python3
"""Proving-ground scenarios run by the ridgeback program, each in its own process.

    determinism.py --ridgeback build/ridgeback repeat NAME [NAME ...]
        Runs every scenario twice in separate processes; each pair must report the same stateHash
        bit for bit (16 hex digits), the report must carry simSeconds, wallSeconds and stateHash,
        and different scenarios must not share a hash (a digest that ignored the state would
        pass the first check alone).
    determinism.py --ridgeback build/ridgeback unknown NAME
        An unknown scenario name: a non-zero exit (no crash) and one error that names the bad
        scenario and lists the known ones.
"""

import argparse
import json
import os
import re
import subprocess
import sys
import tempfile

TIMEOUT = 120  # seconds per run; a scenario takes well under one
KNOWN = ["rest", "accel", "brake", "slope", "circle", "ramp"]


def run(ridgeback, scenario, data_dir):
    cmd = [ridgeback, "--headless", "--scene", "ProvingGround", "--scenario", scenario, "--report", "json",
           "--data-dir", data_dir, "--log-level", "warning"]
    env = dict(os.environ, ALSOFT_DRIVERS="null", XDG_DATA_HOME=data_dir)
    return subprocess.run(cmd, capture_output=True, text=True, timeout=TIMEOUT, env=env)


def report_of(proc, scenario):
    """The JSON report (the last line of standard output) of a successful run."""
    if proc.returncode != 0:
        fail(f"scenario '{scenario}' exited with {proc.returncode}", proc)
    lines = [ln for ln in proc.stdout.splitlines() if ln.strip()]
    if not lines:
        fail(f"scenario '{scenario}' printed no report", proc)
    try:
        report = json.loads(lines[-1])
    except json.JSONDecodeError as e:
        fail(f"scenario '{scenario}': the report is not JSON ({e})", proc)
    for key in ("scenario", "simSeconds", "wallSeconds", "stateHash"):
        if key not in report:
            fail(f"scenario '{scenario}': the report has no '{key}'", proc)
    if report["scenario"] != scenario:
        fail(f"scenario '{scenario}': the report names '{report['scenario']}'", proc)
    if not re.fullmatch(r"[0-9a-f]{16}", str(report["stateHash"])):
        fail(f"scenario '{scenario}': stateHash '{report['stateHash']}' is not 16 hex digits", proc)
    if report.get("timedOut"):
        fail(f"scenario '{scenario}' ran into its time limit", proc)
    if not report["simSeconds"] > 0:
        fail(f"scenario '{scenario}': simSeconds {report['simSeconds']} is not positive", proc)
    return report


def fail(message, proc=None):
    print("FAIL: " + message, file=sys.stderr)
    if proc is not None:
        print("--- stdout:\n" + proc.stdout + "\n--- stderr:\n" + proc.stderr, file=sys.stderr)
    sys.exit(1)


def repeat(ridgeback, scenarios, tmp):
    hashes = {}
    for name in scenarios:
        first = report_of(run(ridgeback, name, os.path.join(tmp, name + "-1")), name)
        second = report_of(run(ridgeback, name, os.path.join(tmp, name + "-2")), name)
        if first["stateHash"] != second["stateHash"]:
            fail(f"scenario '{name}': stateHash {first['stateHash']} then {second['stateHash']}\n"
                 f"first:  {json.dumps(first, sort_keys=True)}\nsecond: {json.dumps(second, sort_keys=True)}")
        if first["simSeconds"] != second["simSeconds"]:
            fail(f"scenario '{name}': simSeconds {first['simSeconds']} then {second['simSeconds']}")
        for other, h in hashes.items():
            if h == first["stateHash"]:
                fail(f"scenarios '{other}' and '{name}' end with the same stateHash {h}")
        hashes[name] = first["stateHash"]
        print(f"ok {name}: stateHash {first['stateHash']} twice, {first['simSeconds']:.2f} s simulated "
              f"in {first['wallSeconds']:.3f} s")


def unknown(ridgeback, name, tmp):
    try:
        proc = run(ridgeback, name, os.path.join(tmp, "unknown"))
    except subprocess.TimeoutExpired:
        fail(f"an unknown scenario '{name}' did not end within {TIMEOUT} s")
    if proc.returncode <= 0:
        # 0 is success; a negative code is a signal (a crash).
        fail(f"an unknown scenario '{name}' gave exit code {proc.returncode}, expected a non-zero exit", proc)
    output = proc.stdout + proc.stderr
    if f'Unknown scenario "{name}"' not in output:
        fail(f"no error naming the unknown scenario '{name}'", proc)
    missing = [k for k in KNOWN if k not in output]
    if missing:
        fail(f"the error does not list the known scenarios {missing}", proc)
    if '"stateHash"' in proc.stdout:
        fail("a run of an unknown scenario reported a stateHash", proc)
    print(f"ok unknown '{name}': exit {proc.returncode}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--ridgeback", required=True)
    parser.add_argument("mode", choices=["repeat", "unknown"])
    parser.add_argument("names", nargs="+")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="rb-proving-") as tmp:
        if args.mode == "repeat":
            repeat(args.ridgeback, args.names, tmp)
        else:
            for name in args.names:
                unknown(args.ridgeback, name, tmp)


if __name__ == "__main__":
    main()
