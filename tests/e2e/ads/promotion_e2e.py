#!/usr/bin/env python3
"""The game against a local HTTPS promotion server with a certificate authority made here.

    promotion_e2e.py --ridgeback BUILD/ridgeback --script promotion.rbs

Makes a CA and a server certificate for 127.0.0.1 with openssl, serves five pictures with
tests/support/https_test_server.py, and plays the script into the level scene with
--promo-server 127.0.0.1:PORT; the game trusts the CA only through RIDGEBACK_TEST_CA_BUNDLE.
"""
import argparse
import os
import subprocess
import sys
import tempfile
import time
import zlib
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
SERVER = os.path.join(HERE, "..", "..", "support", "https_test_server.py")


def png(path, width, height, rgb):
    raw = b"".join(b"\x00" + bytes(rgb) * width for _ in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def run(*cmd):
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--ridgeback", required=True)
    ap.add_argument("--script", required=True)
    args = ap.parse_args()
    with tempfile.TemporaryDirectory(prefix="rb-promo-e2e-") as tmp:
        ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
        run("openssl", "req", "-x509", *ec, "-keyout", f"{tmp}/ca.key", "-out", f"{tmp}/ca.pem", "-days", "2",
            "-subj", "/CN=Ridgeback e2e CA", "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign")
        with open(f"{tmp}/server.ext", "w") as f:
            f.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n")
        run("openssl", "req", *ec, "-keyout", f"{tmp}/server.key", "-out", f"{tmp}/server.csr", "-subj", "/CN=promo")
        run("openssl", "x509", "-req", "-in", f"{tmp}/server.csr", "-CA", f"{tmp}/ca.pem", "-CAkey", f"{tmp}/ca.key",
            "-CAcreateserial", "-out", f"{tmp}/server.pem", "-days", "2", "-extfile", f"{tmp}/server.ext")
        root = os.path.join(tmp, "www")
        os.makedirs(os.path.join(root, "reklam"))
        for i, name in enumerate(["reklam", "reklam2", "reklam3", "reklam4", "reklam5"]):
            png(os.path.join(root, "reklam", name + ".png"), 600, 400, (40 * i, 120, 200))
        port_file = os.path.join(tmp, "port")
        server = subprocess.Popen([sys.executable, SERVER, "--cert", f"{tmp}/server.pem", "--key", f"{tmp}/server.key",
                                   "--root", root, "--port-file", port_file, "--mode", "ok"])
        try:
            deadline = time.time() + 60
            while not os.path.exists(port_file) and time.time() < deadline and server.poll() is None:
                time.sleep(0.05)
            port = open(port_file).read().strip()
            env = dict(os.environ, RIDGEBACK_TEST_CA_BUNDLE=f"{tmp}/ca.pem", ALSOFT_DRIVERS="null")
            game = subprocess.run([args.ridgeback, "--headless", "--script", args.script, "--scene", "Game",
                                   "--level", "3", "--network", "on", "--promo-server", "127.0.0.1:" + port,
                                   "--data-dir", os.path.join(tmp, "data")],
                                  env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=280)
            if game.returncode != 0:
                sys.stderr.write(game.stdout + game.stderr)
                return 1
            return 0
        finally:
            server.terminate()
            server.wait()


if __name__ == "__main__":
    sys.exit(main())
