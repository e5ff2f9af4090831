#!/usr/bin/env python3
"""A small HTTPS server for the network tests, on 127.0.0.1 with a certificate the test made.

usage: https_test_server.py --cert C --key K --root DIR --port-file F --mode MODE

It binds a free port, writes the number to the port file and serves until killed. Modes:
  ok              files under DIR by path (404 for others)
  drip            a 200 answer whose body comes one byte a second, forever
  forever         a 200 answer streaming data as fast as it can, forever
  redirect-file   302 to file:///etc/passwd
  redirect-http   302 to the same path over plain http
  redirect-loop   302 to the same path, again and again
  huge-headers    a 200 status line, then header lines without end
  big             a 200 answer announcing and sending 100 MB
  big-unannounced 100 MB without a Content-Length
"""
import argparse
import http.server
import os
import socketserver
import ssl
import sys
import time

ap = argparse.ArgumentParser()
ap.add_argument("--cert", required=True)
ap.add_argument("--key", required=True)
ap.add_argument("--root", default=".")
ap.add_argument("--port-file", required=True)
ap.add_argument("--mode", default="ok")
args = ap.parse_args()

BIG = 100 * 1024 * 1024
CHUNK = b"\x89" * 65536


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *a):
        sys.stderr.write("https_test_server: " + (fmt % a) + "\n")

    def redirect(self, location):
        self.send_response(302)
        self.send_header("Location", location)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def do_GET(self):
        mode = args.mode
        try:
            if mode == "ok":
                path = os.path.normpath(os.path.join(args.root, self.path.lstrip("/")))
                if not path.startswith(os.path.abspath(args.root)) or not os.path.isfile(path):
                    self.send_error(404)
                    return
                data = open(path, "rb").read()
                self.send_response(200)
                self.send_header("Content-Length", str(len(data)))
                self.end_headers()
                self.wfile.write(data)
            elif mode == "drip":
                self.send_response(200)
                self.send_header("Content-Length", "1000000")
                self.end_headers()
                while True:
                    self.wfile.write(b"x")
                    self.wfile.flush()
                    time.sleep(1)
            elif mode in ("forever", "big-unannounced"):
                self.send_response(200)
                self.send_header("Connection", "close")
                self.end_headers()
                sent = 0
                while mode == "forever" or sent < BIG:
                    self.wfile.write(CHUNK)
                    sent += len(CHUNK)
            elif mode == "big":
                self.send_response(200)
                self.send_header("Content-Type", "image/png")
                self.send_header("Content-Length", str(BIG))
                self.end_headers()
                sent = 0
                while sent < BIG:
                    self.wfile.write(CHUNK)
                    sent += len(CHUNK)
            elif mode == "redirect-file":
                self.redirect("file:///etc/passwd")
            elif mode == "redirect-http":
                self.redirect("http://127.0.0.1:%d%s" % (self.server.server_address[1], self.path))
            elif mode == "redirect-loop":
                self.redirect(self.path)
            elif mode == "huge-headers":
                self.wfile.write(b"HTTP/1.1 200 OK\r\n")
                pad = b"X-Pad: " + b"a" * 1000 + b"\r\n"
                while True:
                    self.wfile.write(pad)
            else:
                self.send_error(500)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError, OSError):
            pass


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


server = Server(("127.0.0.1", 0), Handler)
ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
ctx.load_cert_chain(args.cert, args.key)
server.socket = ctx.wrap_socket(server.socket, server_side=True)
tmp = args.port_file + ".tmp"
with open(tmp, "w") as f:
    f.write(str(server.server_address[1]))
os.replace(tmp, args.port_file)
server.serve_forever()
