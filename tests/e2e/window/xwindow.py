"""Real-window test helpers: a private X server, the game in it, real input, and screenshots.

Shared by the window tests here and the UI tests in tests/e2e/ui:

    import sys; sys.path.insert(0, "<source>/tests/e2e/window")
    from xwindow import XServer, Game, Image

    with XServer() as x, Game(x, ridgeback, ["--scene", "Showcase"]) as game:
        shot = x.screenshot()                   # the whole screen, as the X server holds it
        game.click(640, 360)                    # window pixels, origin top-left (X convention)
        game.drag((100, 500), (300, 500))       # press, move in steps, release
        game.key("F11")

The server is Xvfb with its screen memory-mapped to a file (-fbdir), so a screenshot reads exactly
what the window shows; input goes through xdotool (the XTEST extension), as a user's would.
Pictures are read with the standard library only (XWD from the server, PNG from the game).
"""

import os
import shutil
import struct
import subprocess
import tempfile
import time
import zlib


class Image:
    """RGB picture, rows top first. pixel(x, y) -> (r, g, b)."""

    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return self.rgb[i], self.rgb[i + 1], self.rgb[i + 2]

    def region(self, x0, y0, x1, y1, step=1):
        """Pixels of the box [x0, x1) x [y0, y1), every `step`-th in both directions."""
        return [self.pixel(x, y) for y in range(y0, y1, step) for x in range(x0, x1, step)]

    def crop(self, x0, y0, w, h):
        out = bytearray()
        for y in range(y0, y0 + h):
            i = (y * self.width + x0) * 3
            out += self.rgb[i:i + w * 3]
        return Image(w, h, bytes(out))


def mean(pixels):
    n = max(1, len(pixels))
    return tuple(sum(p[c] for p in pixels) / n for c in range(3))


def luminance(p):
    return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]


def spread(pixels):
    """Standard deviation of the luminance: 0 for a flat colour."""
    lum = [luminance(p) for p in pixels]
    m = sum(lum) / max(1, len(lum))
    return (sum((v - m) ** 2 for v in lum) / max(1, len(lum))) ** 0.5


def difference(a, b, box):
    """Mean absolute channel difference of two images over a box (x0, y0, x1, y1), step 2."""
    pa, pb = a.region(*box, step=2), b.region(*box, step=2)
    return sum(abs(p[c] - q[c]) for p, q in zip(pa, pb) for c in range(3)) / max(1, 3 * len(pa))


def eventually(check, timeout=60, pause=0.2):
    """Runs check() until it stops raising AssertionError and returns its value. A picture or a
    state the test waits for comes when the game has drawn it, later on a busy machine: the
    timeout is a valve for a stuck game, not a measure of speed. After it, the last error stands."""
    deadline = time.time() + timeout
    while True:
        try:
            return check()
        except AssertionError:
            if time.time() >= deadline:
                raise
        time.sleep(pause)


def read_xwd(path):
    """The Xvfb screen file (XWD, 24-bit depth in 32-bit pixels) as an Image."""
    with open(path, "rb") as f:
        data = f.read()
    h = struct.unpack(">25I", data[:100])
    header_size, width, height = h[0], h[4], h[5]
    byte_order, bpp, stride, ncolors = h[7], h[11], h[12], h[19]
    if bpp != 32:
        raise ValueError("expected 32 bits per pixel, got %d" % bpp)
    off = header_size + ncolors * 12
    rgb = bytearray(width * height * 3)
    for y in range(height):
        row = data[off + y * stride: off + y * stride + width * 4]
        o = y * width * 3
        if byte_order == 0:  # LSB first: B G R X
            rgb[o:o + width * 3:3] = row[2::4]
            rgb[o + 1:o + width * 3:3] = row[1::4]
            rgb[o + 2:o + width * 3:3] = row[0::4]
        else:  # MSB first: X R G B
            rgb[o:o + width * 3:3] = row[1::4]
            rgb[o + 1:o + width * 3:3] = row[2::4]
            rgb[o + 2:o + width * 3:3] = row[3::4]
    return Image(width, height, bytes(rgb))


def read_png(path):
    """An 8-bit RGB or RGBA PNG (not interlaced) as an Image."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("%s is not a PNG" % path)
    i, idat, width = 8, b"", None
    while i < len(data):
        length, kind = struct.unpack(">I4s", data[i:i + 8])
        chunk = data[i + 8:i + 8 + length]
        if kind == b"IHDR":
            width, height, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", chunk)
            if depth != 8 or ctype not in (2, 6) or interlace:
                raise ValueError("unsupported PNG format")
        elif kind == b"IDAT":
            idat += chunk
        i += 12 + length
    raw = zlib.decompress(idat)
    bpp = 4 if ctype == 6 else 3
    stride = width * bpp
    prev = bytearray(stride)
    rgb = bytearray()
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b = prev[x]
            c = prev[x - bpp] if x >= bpp else 0
            if f == 1:
                line[x] = (line[x] + a) & 255
            elif f == 2:
                line[x] = (line[x] + b) & 255
            elif f == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        prev = line
        if bpp == 3:
            rgb += line
        else:
            for x in range(width):
                rgb += line[x * 4:x * 4 + 3]
    return Image(width, height, bytes(rgb))


class XServer:
    """A private Xvfb (1280x720x24 by default) on a free display; its screen readable as a file."""

    def __init__(self, width=1280, height=720):
        for tool in ("Xvfb", "xdotool"):
            if shutil.which(tool) is None:
                raise RuntimeError("%s is not installed (scripts/setup installs it)" % tool)
        self.dir = tempfile.mkdtemp(prefix="rb-x-")
        read_fd, write_fd = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "%dx%dx24" % (width, height),
             "-fbdir", self.dir, "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        number = b""
        deadline = time.time() + 20
        while not number.endswith(b"\n") and time.time() < deadline:
            chunk = os.read(read_fd, 16)
            if not chunk:
                break
            number += chunk
        os.close(read_fd)
        if not number.strip():
            self.close()
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number.decode().strip()
        self.env = dict(os.environ, DISPLAY=self.display)

    def screenshot(self):
        return read_xwd(os.path.join(self.dir, "Xvfb_screen0"))

    def xdotool(self, *args):
        return subprocess.run(["xdotool"] + [str(a) for a in args], env=self.env, check=True,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30).stdout.decode()

    def close(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
        shutil.rmtree(self.dir, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class Game:
    """build/ridgeback running in the X server, with its window found and drawing."""

    def __init__(self, x, program, args, title="Ridgeback", env=None, wait=True):
        self.x = x
        # Software GL (llvmpipe) would start a thread per core; two keep parallel tests fair.
        run_env = dict(x.env, ALSOFT_DRIVERS="null", LP_NUM_THREADS=os.environ.get("LP_NUM_THREADS", "2"))
        run_env.setdefault("XDG_DATA_HOME", tempfile.mkdtemp(prefix="rb-data-"))
        if env:
            run_env.update(env)
        self.log = tempfile.TemporaryFile()
        self.proc = subprocess.Popen([program] + list(args), env=run_env, stdout=self.log, stderr=subprocess.STDOUT)
        self.window = None
        if wait:
            self.window = self.find_window(title)
            self.wait_for_picture()

    def find_window(self, title, timeout=60):
        """The id of the game's visible window; fails with the game's output if it ends first."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            if self.proc.poll() is not None:
                raise RuntimeError("the game ended before its window showed:\n" + self.output())
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % title], env=self.x.env,
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=30).stdout.split()
            if found:
                return found[0].decode()
            time.sleep(0.2)
        raise RuntimeError("no window titled %r within %d s:\n%s" % (title, timeout, self.output()))

    def output(self):
        self.log.seek(0)
        return self.log.read().decode(errors="replace")

    def geometry(self):
        """(x, y, width, height) of the window on the screen."""
        out = self.x.xdotool("getwindowgeometry", "--shell", self.window)
        v = dict(line.split("=", 1) for line in out.split())
        return int(v["X"]), int(v["Y"]), int(v["WIDTH"]), int(v["HEIGHT"])

    def wait_for_picture(self, timeout=120):
        """Waits until the window shows something other than black (the first frames are drawn)."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            if self.proc.poll() is not None:
                raise RuntimeError("the game ended early:\n" + self.output())
            shot = self.x.screenshot()
            x0, y0, w, h = self.geometry()
            if max(luminance(p) for p in shot.crop(x0, y0, w, h).region(0, 0, w, h, step=16)) > 20:
                time.sleep(0.3)  # a few more frames
                return
            time.sleep(0.2)
        raise RuntimeError("the window stayed black:\n" + self.output())

    def window_shot(self):
        x0, y0, w, h = self.geometry()
        return self.x.screenshot().crop(x0, y0, w, h)

    def _abs(self, x, y):
        x0, y0, _, _ = self.geometry()
        return x0 + x, y0 + y

    def move(self, x, y):
        self.x.xdotool("mousemove", *self._abs(x, y))

    def click(self, x, y, pause=0.15):
        self.move(x, y)
        time.sleep(pause)
        self.x.xdotool("mousedown", 1)
        time.sleep(pause)
        self.x.xdotool("mouseup", 1)
        time.sleep(pause)

    def press(self, x, y):
        self.move(x, y)
        time.sleep(0.1)
        self.x.xdotool("mousedown", 1)

    def release(self):
        self.x.xdotool("mouseup", 1)

    def drag(self, start, end, steps=12, pause=0.04):
        self.press(*start)
        for i in range(1, steps + 1):
            t = i / steps
            self.move(int(start[0] + (end[0] - start[0]) * t), int(start[1] + (end[1] - start[1]) * t))
            time.sleep(pause)
        time.sleep(0.1)
        self.release()
        time.sleep(0.2)

    def key(self, name):
        """Presses and releases a key (xdotool names: "F11", "Escape", "space", "Left" ...) with
        the keyboard focus on the game's window. Real key events (XTEST), not sent events, which
        SDL would ignore."""
        self.x.xdotool("windowfocus", "--sync", self.window)
        self.x.xdotool("key", name)

    def close(self, timeout=20):
        """Asks the game to quit (SIGTERM, which SDL turns into a quit event); returns its exit code."""
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=timeout)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait(timeout=5)
        return self.proc.returncode

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
