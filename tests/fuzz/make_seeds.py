#!/usr/bin/env python3
"""Writes the generated seed files of the fuzz corpora (tests/fuzz/corpus/<target>/seed-*).

Small valid inputs of each kind and a few damaged ones. The other seeds (content files, saves
written by the game, inputs a fuzzer once broke) are kept as they are. Run from anywhere:
    python3 tests/fuzz/make_seeds.py
"""
import json
import os
import sqlite3
import struct
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")


def write(target, name, data):
    os.makedirs(os.path.join(CORPUS, target), exist_ok=True)
    if isinstance(data, str):
        data = data.encode("utf-8")
    with open(os.path.join(CORPUS, target, "seed-" + name), "wb") as f:
        f.write(data)


# --- PNG ---------------------------------------------------------------------------------------

def png_chunk(tag, body):
    return struct.pack(">I", len(body)) + tag + body + struct.pack(">I", zlib.crc32(tag + body) & 0xFFFFFFFF)


def png(width, height, bit_depth, colour_type, rows, interlace=0, extra=b""):
    ihdr = struct.pack(">IIBBBBB", width, height, bit_depth, colour_type, 0, 0, interlace)
    raw = b"".join(b"\x00" + r for r in rows)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", ihdr) + extra + png_chunk(b"IDAT", zlib.compress(raw)) +
            png_chunk(b"IEND", b""))


def pngs():
    rgba = png(2, 2, 8, 6, [bytes([255, 0, 0, 255, 0, 255, 0, 128]), bytes([0, 0, 255, 255, 255, 255, 255, 0])])
    write("png", "rgba-2x2.png", rgba)
    write("png", "gray1-8x2.png", png(8, 2, 1, 0, [b"\xa5", b"\x5a"]))
    palette = png_chunk(b"PLTE", bytes([0, 0, 0, 255, 255, 255, 200, 30, 30])) + png_chunk(b"tRNS", b"\x00\x80")
    write("png", "palette-4x1.png", png(4, 1, 2, 3, [bytes([0b00011011])], extra=palette))
    write("png", "rgb16-2x1.png", png(2, 1, 16, 2, [bytes(range(12))]))
    write("png", "grayalpha-interlaced-1x1.png", png(1, 1, 8, 4, [b"\x80\xff"], interlace=1))
    gamma = png_chunk(b"gAMA", struct.pack(">I", 45455)) + png_chunk(b"tEXt", b"Comment\x00seed")
    write("png", "rgb-chunks-1x1.png", png(1, 1, 8, 2, [b"\x10\x20\x30"], extra=gamma))
    # Damaged: cut inside the picture data, a wrong checksum, a size far past the limit, no signature.
    write("png", "damaged-truncated.png", rgba[: len(rgba) - 20])
    bad_crc = bytearray(rgba)
    bad_crc[29] ^= 0xFF
    write("png", "damaged-crc.png", bytes(bad_crc))
    write("png", "damaged-huge.png", png(1 << 20, 1 << 20, 8, 6, [b""]))
    # 8192 x 8192 (the largest picture taken) promised by a header over one byte of rows: refused
    # before 256 MB of pixels are allocated.
    write("png", "damaged-promises-8192.png", png(8192, 8192, 8, 6, [b""]))
    write("png", "damaged-pnm-named-png", b"P6\n2 2\n255\n" + bytes(12))


# --- WAV ---------------------------------------------------------------------------------------

def riff(chunks):
    body = b"WAVE" + b"".join(tag + struct.pack("<I", len(data)) + data + (b"\x00" if len(data) % 2 else b"")
                              for tag, data in chunks)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def fmt(tag, channels, rate, bits, extensible=False):
    block = channels * bits // 8
    base = struct.pack("<HHIIHH", 0xFFFE if extensible else tag, channels, rate, rate * block, block, bits)
    if extensible:
        guid = struct.pack("<H", tag) + b"\x00\x00\x00\x00\x10\x00\x80\x00\x00\xaa\x00\x38\x9b\x71"
        base += struct.pack("<HHI", 22, bits, 3 if channels == 2 else 4) + guid
    return base


def wavs():
    write("wav", "pcm16-mono.wav", riff([(b"fmt ", fmt(1, 1, 22050, 16)), (b"data", struct.pack("<8h", *range(-4, 4)))]))
    write("wav", "pcm8-stereo.wav", riff([(b"fmt ", fmt(1, 2, 8000, 8)), (b"data", bytes([0, 128, 255, 64, 7]))]))
    write("wav", "pcm24-mono.wav", riff([(b"fmt ", fmt(1, 1, 44100, 24)), (b"data", bytes(range(12)))]))
    write("wav", "pcm32-stereo.wav", riff([(b"fmt ", fmt(1, 2, 48000, 32)), (b"data", bytes(range(16)))]))
    floats = struct.pack("<4f", 0.5, -1.5, float("nan"), 1.0)
    write("wav", "float-mono.wav", riff([(b"fmt ", fmt(3, 1, 44100, 32)), (b"data", floats)]))
    write("wav", "extensible-stereo.wav",
          riff([(b"fmt ", fmt(1, 2, 44100, 16, extensible=True)), (b"LIST", b"INFOISFT\x04\x00\x00\x00seed"),
                (b"data", bytes(8))]))
    write("wav", "data-before-fmt.wav", riff([(b"data", bytes(6)), (b"fmt ", fmt(1, 1, 11025, 16))]))
    # Damaged: a data chunk longer than the file, no fmt, a short fmt, six channels.
    cut = riff([(b"fmt ", fmt(1, 1, 22050, 16)), (b"data", bytes(40))])
    write("wav", "damaged-data-cut.wav", cut[:60])
    write("wav", "damaged-no-fmt.wav", riff([(b"data", bytes(4))]))
    write("wav", "damaged-short-fmt.wav", riff([(b"fmt ", b"\x01\x00\x01\x00"), (b"data", bytes(4))]))
    write("wav", "damaged-six-channels.wav", riff([(b"fmt ", fmt(1, 6, 22050, 16)), (b"data", bytes(24))]))


# --- OBJ and materials ---------------------------------------------------------------------------

def objs():
    write("obj", "cube.obj", """# a unit cube
o cube
v 0 0 0
v 1 0 0
v 1 1 0
v 0 1 0
v 0 0 1
v 1 0 1
v 1 1 1
v 0 1 1
vt 0 0
vt 1 0
vt 1 1
vt 0 1
vn 0 0 -1
vn 0 0 1
usemtl side
f 1/1/1 2/2/1 3/3/1 4/4/1
f 5/1/2 8/4/2 7/3/2 6/2/2
usemtl top
f 4 3 7 8
f 1//1 5//1 6//1
g rest
f -8/-4 -7/-3 -3/-2
""")
    write("obj", "triangle.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n")
    write("obj", "damaged-index.obj", "v 0 0 0\nv 1 0 0\nf 1 2 9\n")
    write("obj", "damaged-no-faces.obj", "v 0 0 0\nv nan inf 1e39\nvn 0 0 0\nf\n")
    write("obj", "damaged-zero-index.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 0/0/0 1 2\n")


def materials():
    write("material", "lit.material.json", json.dumps(
        {"shader": "Lit", "color": [0.5, 0.6, 0.7, 1], "texture": "Textures/a", "tiling": [4, 2], "offset": [0.5, 0],
         "specular": 0.3, "transparent": False, "doubleSided": True}))
    write("material", "selflit.material.json",
          json.dumps({"shader": "Self-Illumin/Diffuse", "color": [1, 0.8, 0], "emission": 2}))
    write("material", "unlit.material.json", json.dumps({"shader": "Unlit/Texture", "texture": "Textures/missing"}))
    write("material", "damaged-types.material.json",
          json.dumps({"shader": 3, "color": [1e39, "x"], "texture": "../../etc/passwd", "tiling": [1], "emission": None}))
    write("material", "damaged-cut.material.json", '{"shader": "Lit", "color": [1, 0.')


# --- vehicle settings, cars, levels --------------------------------------------------------------

def settings():
    write("settings", "engine.json", json.dumps(
        {"idleRpm": 800, "peakRpm": 4500, "maxRpm": 6800, "idleRpmTorque": 140, "peakRpmTorque": 210,
         "idleRpmCurveBias": 0.2, "peakRpmCurveBias": 0.1, "inertia": 0.3, "frictionTorque": 15,
         "rotationalFriction": 0.05, "viscousFriction": 0.01, "rpmLimiter": True, "rpmLimiterMax": 6600,
         "rpmLimiterCutoffTime": 0.1, "idleControl": "Passive", "canStall": True, "stallBias": 0.5,
         "stalledFrictionTorque": 20, "starterMotorBias": 0.6}))
    for kind, extra in [("Constant", {}), ("Lineal", {"adherent": [0.5, 0.9], "peak": [1.5, 1.1], "limit": [6, 0.8]}),
                        ("Smooth", {"adherent": {"x": 0.4, "y": 1.0}}), ("Parametric", {"a": 1, "b": 2, "c": 0.5, "d": 3}),
                        ("Pacejka", {"A": 1, "B": 10, "C": 1.9, "D": 1, "E": 0.97})]:
        write("settings", "tire-" + kind.lower() + ".json", json.dumps(dict(type=kind, **extra)))
    write("settings", "vehicle.json", json.dumps({
        "engine": {"maxRpm": 6000},
        "clutch": {"type": "ClutchPack", "maxTorqueTransfer": 400},
        "gearbox": {"type": "Automatic", "forwardGearRatios": [3.2, 2.1, 1.4, 1.0], "reverseGearRatios": [-3.0]},
        "transmission": {"drivenAxles": "TwoAxles", "firstDrivenAxle": 0, "secondDrivenAxle": 1,
                         "twoDrivenAxlesConfig": "TorqueSplitter"},
        "differential": {"type": "Viscous", "gearRatio": 3.7, "powerStiffness": 0.5},
        "centerDifferential": {"type": "Locked", "gearRatio": 1},
        "torqueSplitter": {"preload": 10, "stiffness": 0.5},
        "tireFriction": {"type": "Pacejka", "B": 8},
        "brakes": {"maxBrakeTorque": 2500, "brakeBias": 0.6, "handbrakeTorque": 1500},
        "steering": {"maxSteerAngle": 35, "toeAngle": 0, "ackerman": True}}))
    write("settings", "damaged-engine-huge.json", '{"maxRpm": 3e38, "peakRpmTorque": 1e9}')
    write("settings", "damaged-unknown-field.json", '{"idleRpm": 800, "turbo": true}')
    write("settings", "damaged-gears.json", '{"gearbox": {"forwardGearRatios": [1, -1, "x"]}, "differential": {"gearRatio": 0}}')


def levels():
    count = 3
    level = {"level": 1, "seed": 7, "scenery": "forest",
             "terrain": {"origin": [-8, -8], "cell": 8, "countX": count, "countZ": count,
                         "heights": [0, 1, 0, 1, 2, 1, 0, 1, 0]},
             "water": -1,
             "road": {"points": [[0, 0, -6, 8, 0], [0, 0.5, 0, 8, 5], [0, 0, 6, 8, 0]], "edge": "Textures/Road/edge1_dirt",
                      "surface": "Textures/Road/road1_dirt", "pieces": ["straight"], "bumps": [[1, 4, 0.2, 2]],
                      "bridges": [[2, 3]], "rails": [[1, 5, 1]]},
             "start": 0.5, "finish": 10,
             "coins": [[0, 1, 2]], "ramps": [[3, 2, 0.5]],
             "obstacles": [{"kind": "barrel", "p": [1, 0, 1], "yaw": 30, "movable": True}],
             "kill": [{"kind": "water", "p": [0, -2, 0], "size": [10, 1, 10]}],
             "lakes": [[4, 4, 2]], "rivers": [[0, 4, 90, 10, 3]],
             "decor": [], "props": []}
    write("level", "small.level.json", json.dumps(level))
    damaged = dict(level)
    damaged["terrain"] = dict(level["terrain"], countX=100000, heights=[1e30])
    write("level", "damaged-terrain.level.json", json.dumps(damaged))
    write("level", "damaged-road.level.json", json.dumps(dict(level, road={"points": [[0, 0, 0, 1, 90]]})))


def cars():
    write("car", "damaged-values.car.json", json.dumps(
        {"name": "X", "price": -5, "bodySlots": ["paint", "glass"], "mass": 1e39, "centerOfMass": [0, 1e39, 0]}))
    write("car", "damaged-slots.car.json", '{"name": "X", "bodySlots": ["glass", 3], "paint": [1, 2]}')
    write("car", "damaged-vehicle.car.json",
          '{"bodySlots": ["paint"], "vehicle": {"engine": {"maxRpm": "fast"}, "gearbox": []}}')


# --- fonts ---------------------------------------------------------------------------------------

def glyph_simple(contours):
    """A glyph of on- and off-curve points: contours = [[(x, y, on), ...], ...]."""
    points = [p for c in contours for p in c]
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    out = struct.pack(">hhhhh", len(contours), min(xs), min(ys), max(xs), max(ys))
    end = -1
    for c in contours:
        end += len(c)
        out += struct.pack(">H", end)
    out += struct.pack(">H", 0)  # no instructions
    out += bytes(1 if p[2] else 0 for p in points)
    px = py = 0
    dx, dy = b"", b""
    for x, y, _ in points:
        dx += struct.pack(">h", x - px)
        dy += struct.pack(">h", y - py)
        px, py = x, y
    return out + dx + dy


def glyph_composite(component, dx, dy):
    out = struct.pack(">hhhhh", -1, 0, 0, 700, 700)
    return out + struct.pack(">HHhh", 0x0001 | 0x0002, component, dx, dy)  # word args, x/y offsets


def cmap_format4(mapping):
    segs = sorted(mapping.items()) + [(0xFFFF, 0)]
    n = len(segs)
    ends = [c for c, _ in segs]
    starts = [c for c, _ in segs]
    deltas = [(g - c) & 0xFFFF if c != 0xFFFF else 1 for c, g in segs]
    search = 2 ** (n.bit_length() - 1)
    body = struct.pack(">HHHH", n * 2, search * 2, search.bit_length() - 1, n * 2 - search * 2)
    body += struct.pack(">%dH" % n, *ends) + b"\x00\x00" + struct.pack(">%dH" % n, *starts)
    body += struct.pack(">%dH" % n, *deltas) + struct.pack(">%dH" % n, *([0] * n))
    sub = struct.pack(">HHH", 4, 6 + len(body), 0) + body
    return struct.pack(">HHHHI", 0, 1, 3, 1, 12) + sub


def font_tables():
    glyphs = [
        b"",  # .notdef: empty
        glyph_simple([[(50, 0, 1), (50, 700, 1), (650, 700, 1), (650, 0, 1)]]),  # a box
        glyph_simple([[(0, 0, 1), (350, 900, 0), (700, 0, 1)], [(200, 100, 1), (350, 400, 1), (500, 100, 1)]]),
        glyph_composite(1, 100, -100),
        b"",  # space
    ]
    loca, glyf = [], b""
    for g in glyphs:
        loca.append(len(glyf) // 2)
        glyf += g + (b"\x00" if len(g) % 2 else b"")
    loca.append(len(glyf) // 2)
    n = len(glyphs)
    head = struct.pack(">IIIIHHqqhhhhHHhhh", 0x00010000, 0x00010000, 0, 0x5F0F3CF5, 0x000B, 1000, 0, 0,
                       0, -100, 800, 900, 0, 8, 2, 0, 0)
    hhea = struct.pack(">IhhhHhhhhhh5hH", 0x00010000, 900, -200, 0, 800, 0, 0, 700, 1, 0, 0, 0, 0, 0, 0, 0, n)
    maxp = struct.pack(">IHHHHHHHHHHHHHH", 0x00010000, n, 8, 2, 4, 1, 2, 0, 0, 0, 0, 0, 0, 1, 1)
    hmtx = b"".join(struct.pack(">Hh", 800 if i != 4 else 300, 50) for i in range(n))
    name_text = "Seed".encode("utf-16-be")
    name = struct.pack(">HHH", 0, 1, 18) + struct.pack(">HHHHHH", 3, 1, 0x409, 1, len(name_text), 0) + name_text
    post = struct.pack(">IIhhIIIII", 0x00030000, 0, -100, 50, 0, 0, 0, 0, 0)
    cmap = cmap_format4({0x20: 4, 0x41: 1, 0x42: 2, 0x43: 3, 0x2026: 1, 0x8BBE: 2})
    return {b"cmap": cmap, b"glyf": glyf, b"head": head, b"hhea": hhea, b"hmtx": hmtx,
            b"loca": struct.pack(">%dH" % len(loca), *loca), b"maxp": maxp, b"name": name, b"post": post}


def sfnt(tables, base=0):
    tags = sorted(tables)
    n = len(tags)
    search = 2 ** (n.bit_length() - 1)
    header = struct.pack(">IHHHH", 0x00010000, n, search * 16, search.bit_length() - 1, n * 16 - search * 16)
    offset = base + 12 + 16 * n
    directory, data = b"", b""
    for tag in tags:
        body = tables[tag]
        padded = body + b"\x00" * (-len(body) % 4)
        checksum = sum(struct.unpack(">%dI" % (len(padded) // 4), padded)) & 0xFFFFFFFF
        directory += tag + struct.pack(">III", checksum, offset + len(data), len(body))
        data += padded
    return header + directory + data


def fonts():
    tables = font_tables()
    ttf = sfnt(tables)
    write("font", "box.ttf", ttf)
    write("font", "box.ttc", b"ttcf" + struct.pack(">III", 0x00010000, 1, 12) + sfnt(tables, base=12))
    # Damaged: cut inside the glyphs, a table pointing past the end, no glyph data, a wrong magic.
    write("font", "damaged-truncated.ttf", ttf[: len(ttf) * 3 // 4])
    broken = bytearray(ttf)
    struct.pack_into(">I", broken, 12 + 16 * 1 + 8, 0x7FFFFFF0)  # the glyf table's offset
    write("font", "damaged-offset.ttf", bytes(broken))
    write("font", "damaged-no-glyf.ttf", sfnt({k: v for k, v in tables.items() if k not in (b"glyf", b"loca")}))
    write("font", "damaged-magic.ttf", b"wOFF" + ttf[4:])


# --- saved progress ------------------------------------------------------------------------------

def progress():
    """Damaged forms of game-save.db (a save the game wrote: ridgeback --headless --data-dir DIR
    --scene Game --level 1 --autopilot --seconds 20), and databases that are not saves."""
    with open(os.path.join(CORPUS, "progress", "game-save.db"), "rb") as f:
        save = f.read()
    write("progress", "damaged-empty.db", b"")
    write("progress", "damaged-truncated.db", save[:8192])
    flipped = bytearray(save)
    flipped[len(save) - 300] ^= 0x20  # inside the rows of the last page
    write("progress", "damaged-flipped.db", bytes(flipped))
    header = bytearray(save)
    header[68:72] = b"\x00\x00\x00\x00"  # the application id
    write("progress", "damaged-application-id.db", bytes(header))
    with tempfile.TemporaryDirectory() as tmp:
        other = os.path.join(tmp, "other.db")
        db = sqlite3.connect(other)
        db.execute("CREATE TABLE notes(id INTEGER PRIMARY KEY, text TEXT)")
        db.execute("INSERT INTO notes(text) VALUES ('not a save')")
        db.commit()
        db.close()
        with open(other, "rb") as f:
            write("progress", "damaged-foreign.db", f.read())


if __name__ == "__main__":
    pngs()
    wavs()
    objs()
    materials()
    settings()
    levels()
    cars()
    fonts()
    progress()
