#!/usr/bin/env python3
"""ridgeback --telemetry-udp against socat: a short headless drive on the proving ground sends one
datagram per physics step; socat receives them on the loopback and the datagrams are checked for
their layout, their step numbers and what the car did. A bad HOST:PORT exits 2 with a message.

    telemetry_udp.py RIDGEBACK WORKDIR
"""

import json
import os
import socket
import struct
import subprocess
import sys
import time

HEADER = struct.Struct("<4sHHQdffi")
WHEEL = struct.Struct("<fffI")


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def bad_values(ridgeback):
    for value in ["localhost", "localhost:0", "localhost:70000", "a b:9000", ":9000", "no-such-host.invalid:9000"]:
        run = subprocess.run([ridgeback, "--headless", "--scene", "Empty", "--frames", "1", "--telemetry-udp", value],
                             capture_output=True, text=True, timeout=60)
        if run.returncode != 2 or "--telemetry-udp" not in run.stderr:
            fail("--telemetry-udp %r: exit %d, stderr %r (expected exit 2 and a message)"
                 % (value, run.returncode, run.stderr))


def main():
    ridgeback, work = sys.argv[1], sys.argv[2]
    os.makedirs(work, exist_ok=True)
    bad_values(ridgeback)

    port = free_port()
    out = os.path.join(work, "datagrams.bin")
    if os.path.exists(out):
        os.remove(out)
    # One datagram per read: socat writes each one whole to the file (its buffer is far larger).
    socat = subprocess.Popen(["socat", "-u", "UDP-RECV:%d,bind=127.0.0.1,rcvbuf=4194304" % port,
                              "OPEN:%s,creat,append" % out])
    try:
        time.sleep(0.3)  # socat's socket is bound
        run = subprocess.run([ridgeback, "--headless", "--scene", "ProvingGround", "--scenario", "accel",
                              "--seconds", "3", "--report", "json", "--data-dir", os.path.join(work, "data"),
                              "--telemetry-udp", "127.0.0.1:%d" % port],
                             capture_output=True, text=True, timeout=120)
        if run.returncode != 0:
            fail("the run exited %d: %s" % (run.returncode, run.stderr[-2000:]))
        report = json.loads(run.stdout.strip().splitlines()[-1])
        steps = report["fixedSteps"]
        size = HEADER.size + 4 * WHEEL.size
        deadline = time.time() + 10
        while time.time() < deadline and (not os.path.exists(out) or os.path.getsize(out) < steps * size):
            time.sleep(0.1)
    finally:
        socat.terminate()
        socat.wait(timeout=10)

    data = open(out, "rb").read()
    if size != 100:
        fail("a four-wheel datagram is %d bytes, the README says 100" % size)
    if len(data) != steps * size:
        fail("received %d bytes: %d datagrams of 100 bytes for %d physics steps?" % (len(data), len(data) / size, steps))
    last_speed, last_time = -1.0, 0.0
    for i in range(steps):
        magic, version, wheels, step, t, speed, rpm, gear = HEADER.unpack_from(data, i * size)
        if (magic, version, wheels) != (b"RBTM", 1, 4):
            fail("datagram %d: header %r %d %d" % (i, magic, version, wheels))
        if step != i + 1:
            fail("datagram %d carries step %d (steps must run 1, 2, 3 … without a gap)" % (i, step))
        if abs(t - step * 0.02) > 1e-6 or t <= last_time:
            fail("datagram %d: time %f for step %d" % (i, t, step))
        last_time = t
        loads = [WHEEL.unpack_from(data, i * size + HEADER.size + k * WHEEL.size) for k in range(4)]
        if i == steps - 1:
            last = (speed, rpm, gear, loads)
        if i >= steps // 2 and speed < last_speed - 0.05:
            fail("datagram %d: speed fell from %.2f to %.2f while accelerating" % (i, last_speed, speed))
        last_speed = speed
    speed, rpm, gear, loads = last
    if not (speed > 5.0 and rpm > 1000.0 and gear >= 1):
        fail("after 3 s flat out: speed %.2f m/s, %.0f rpm, gear %d" % (speed, rpm, gear))
    total = sum(w[0] for w in loads)
    if not all(w[3] & 1 for w in loads) or not (0.8 * 1200 * 9.81 < total < 1.2 * 1200 * 9.81):
        fail("wheel loads %r (sum %.0f N) do not carry a 1200 kg car" % ([w[0] for w in loads], total))
    # Accelerating, the load moves to the driven rear axle; driving straight, nothing slides sideways.
    if not (loads[2][0] > loads[0][0] and loads[3][0] > loads[1][0]):
        fail("no load transfer to the rear under acceleration: %r" % ([w[0] for w in loads],))
    if any(abs(w[1]) > 0.5 or abs(w[2]) > 2.0 for w in loads):
        fail("slips of a straight launch out of bounds: %r" % ([(w[1], w[2]) for w in loads],))
    print("%d datagrams of %d bytes; last: %.2f m/s, %.0f rpm, gear %d, loads %.0f N" % (steps, size, speed, rpm, gear,
                                                                                       total))


if __name__ == "__main__":
    main()
