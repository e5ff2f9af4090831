"""Helpers for real-window tests under Xvfb: start the game, read its log, send real pointer
events with xdotool, and read the screen from the Xvfb frame buffer (-fbdir, XWD format)."""

import os
import queue
import struct
import subprocess
import threading
import time


class Screen:
    """The Xvfb screen, read from the frame-buffer file Xvfb keeps in -fbdir."""

    def __init__(self, fbdir):
        self.path = os.path.join(fbdir, "Xvfb_screen0")

    def grab(self):
        with open(self.path, "rb") as f:
            data = f.read()
        fields = struct.unpack(">25I", data[:100])
        header_size, width, height = fields[0], fields[4], fields[5]
        byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
        ncolors = fields[19]
        if bits_per_pixel != 32:
            raise RuntimeError(f"frame buffer has {bits_per_pixel} bits per pixel, expected 32 (-screen WxHx24)")
        offset = header_size + 12 * ncolors
        return Image(width, height, data[offset:offset + bytes_per_line * height], bytes_per_line, byte_order)


class Image:
    def __init__(self, width, height, pixels, stride, byte_order):
        self.width, self.height, self.pixels, self.stride = width, height, pixels, stride
        self.little = byte_order == 0

    def rgb(self, x, y):
        i = y * self.stride + x * 4
        b0, b1, b2, b3 = self.pixels[i:i + 4]
        return (b2, b1, b0) if self.little else (b1, b2, b3)

    def count(self, box, predicate):
        """Pixels in box (x0, y0, x1, y1), y from the top, for which predicate(r, g, b) holds."""
        x0, y0, x1, y1 = box
        return sum(1 for y in range(y0, y1) for x in range(x0, x1) if predicate(*self.rgb(x, y)))

    def crop(self, box):
        x0, y0, x1, y1 = box
        return [self.rgb(x, y) for y in range(y0, y1) for x in range(x0, x1)]

    def distinct_colours(self, box):
        return len(set(self.crop(box)))


class Game:
    """A running ridgeback whose log lines are collected as they come."""

    def __init__(self, binary, args, env_extra=None):
        env = dict(os.environ)
        env.update(env_extra or {})
        self.proc = subprocess.Popen([binary] + args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                     env=env, text=True, errors="replace")
        self.lines = []
        self._queue = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            self._queue.put(line.rstrip("\n"))
        self._queue.put(None)

    def _drain(self, timeout):
        try:
            line = self._queue.get(timeout=timeout)
        except queue.Empty:
            return False
        if line is None:
            raise RuntimeError("the game exited:\n" + "\n".join(self.lines[-30:]))
        self.lines.append(line)
        return True

    def wait_for(self, fragment, timeout=20.0, since=0):
        """Waits until a log line from index `since` on contains fragment; returns its index."""
        end = time.time() + timeout
        while True:
            for i in range(since, len(self.lines)):
                if fragment in self.lines[i]:
                    return i
            left = end - time.time()
            if left <= 0:
                raise AssertionError(f"no log line with {fragment!r} within {timeout} s; last lines:\n" +
                                     "\n".join(self.lines[-20:]))
            self._drain(min(left, 0.2))

    def settle(self, seconds):
        """Keeps reading the log for a while (the game runs on meanwhile)."""
        end = time.time() + seconds
        while time.time() < end:
            self._drain(max(0.0, min(0.1, end - time.time())))

    def has_line(self, fragment, since=0):
        return any(fragment in line for line in self.lines[since:])

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.proc.kill()


def xdotool(*args):
    subprocess.run(["xdotool"] + [str(a) for a in args], check=True)


def drag(points, step_delay=0.03):
    """Presses the left button at points[0], moves through the rest, releases at the last."""
    x, y = points[0]
    xdotool("mousemove", x, y)
    time.sleep(0.1)
    xdotool("mousedown", 1)
    for x, y in points[1:]:
        time.sleep(step_delay)
        xdotool("mousemove", x, y)
    time.sleep(0.1)
    xdotool("mouseup", 1)
