/*
 * Paints the flat pictures of the driving screen and menus and saves each as its own file under
 * the output root. WriteHud is the entry point; the picture helpers it calls make fresh canvases,
 * paint them from back to front and hand them to Save, so they share no state and could run in
 * another order. Inside a helper the order of draws is the layering: shadow, rim, face, then gloss
 * or symbol, where a picture has them. Panel and RoundButton supply the common faces, and Star the
 * shape reused by the rating, the wheel's hub and the coin.
 */
#include "Palette.h"
#include "Pictures.h"
#include "Write.h"

#include <cmath>
#include <string>
#include <vector>

namespace artgen {

namespace {

constexpr float kTau = 6.2831853f;

// Ten corners, 36 degrees apart, alternate between the two radii, even k on the outer one. The
// default turn is minus a quarter circle, which puts corner 0 straight up because y grows
// downwards: centre (240, 80) with outer = 74 starts at (240, 6).
Shape Star(Vec c, float outer, float inner, float turn = -1.5707963f) {
    std::vector<Vec> pts;
    for (int k = 0; k < 10; ++k) {
        const float a = turn + kTau * static_cast<float>(k) / 10.0f;
        const float r = (k % 2 == 0) ? outer : inner;
        pts.push_back({c.x + std::cos(a) * r, c.y + std::sin(a) * r});
    }
    return Polygon(pts);
}

// A dark rounded panel with its thin light border and a soft drop shadow.
void Panel(Canvas& c, float x0, float y0, float x1, float y1, float r, const Rgba& fill = kPanel,
           const Rgba& border = kBorder, float borderWidth = 3.0f) {
    // The border is not a stroke: the whole outer shape is filled with the border colour and a
    // smaller face is laid over it. Taking borderWidth off the radius too keeps both corner arcs
    // on one centre, so the rim is equally thick round the bend (26 and 4 give 22). r must
    // therefore be larger than borderWidth.
    const Shape outer = RoundRect(x0, y0, x1, y1, r);
    c.Shadow(outer, 0, 5, 8, Hex(0x000000, 0.45f));
    c.Draw(outer, border);
    // Scaled leaves alpha alone, so a translucent fill stays equally translucent from top to
    // bottom and lets a little of the border colour beneath show through.
    c.Draw(RoundRect(x0 + borderWidth, y0 + borderWidth, x1 - borderWidth, y1 - borderWidth, r - borderWidth),
           Vertical(fill.Scaled(1.25f), fill.Scaled(0.85f), y0, y1));
}

// A round button face: dark (or lit in the accent) with the light border.
void RoundButton(Canvas& c, float size, bool lit, const Rgba& litColour = kAccent) {
    // size has to be the side of the square canvas, as centre and radius both come from it: 180
    // gives centre 90 and radius 82, with 8 pixels left around the disc.
    const Vec m{size * 0.5f, size * 0.5f};
    const float r = size * 0.5f - 8.0f;
    c.Shadow(Circle(m, r), 0, 5, 8, Hex(0x000000, 0.5f));
    c.Draw(Circle(m, r), lit ? litColour.Scaled(1.1f) : kBorder);
    // The gradient starts 0.4 r above the middle, as if lit from above. The lowest edge is then
    // about 1.4 r away, short of the 1.6 r where the outer colour is reached.
    c.Draw(Circle(m, r - 3.5f),
           lit ? Radial(litColour.Scaled(1.2f), litColour.Scaled(0.7f), {m.x, m.y - r * 0.4f}, r * 1.6f)
               : Radial(kPanelLight, kPanel, {m.x, m.y - r * 0.4f}, r * 1.6f));
}

// n stars are lit, counted from the left, so 0 gives three empty ones. name only picks the file
// and is not checked against n.
void Stars(const std::string& out, int n, const char* name) {
    Canvas c(480, 170);
    for (int k = 0; k < 3; ++k) {
        const bool big = k == 1;
        const Vec m{90.0f + 150.0f * static_cast<float>(k), big ? 80.0f : 92.0f};
        const float r = big ? 74.0f : 60.0f;
        const Shape s = Star(m, r, r * 0.48f);
        c.Shadow(s, 0, 5, 7, Hex(0x000000, 0.5f));
        if (k < n) {
            // Grown by 3 pixels and drawn first, the same shape is left as a dark rim once the
            // star covers its middle.
            c.Draw(Offset(s, 3), kGoldDark);
            c.Draw(s, Vertical(Hex(0xfff09a), kGold.Scaled(0.95f), m.y - r, m.y + r));
            // Intersect clips the white disc to the star; without it the gloss would spill onto
            // the transparent background.
            c.Draw(Intersect(s, Circle({m.x - r * 0.3f, m.y - r * 0.9f}, r * 0.8f)), Hex(0xffffff, 0.35f));
        } else {
            c.Draw(Offset(s, 3), kBorder);
            c.Draw(s, Hex(0x2a323e, 0.95f));
        }
    }
    Save(c, out, std::string("Hud/") + name);
}

void Pedal(const std::string& out, const char* name, float w, float h, bool down) {
    // The canvas size ignores `down`, so the raised and pressed pictures of a pedal line up when
    // one replaces the other.
    Canvas c(static_cast<int>(w), static_cast<int>(h));
    const float sink = down ? 8.0f : 0.0f, shrink = down ? 6.0f : 0.0f;
    // A pressed pad shrinks by 6 pixels on each side and its top drops 8 more, while its bottom
    // takes only 0.3 of the sink, so it looks pushed away. At 180 by 290, y0 goes from 10 to 24
    // and y1 from 276 to 272.4.
    const float x0 = 14 + shrink, y0 = 10 + sink + shrink, x1 = w - 14 - shrink, y1 = h - 14 + sink * 0.3f - shrink;
    Panel(c, x0, y0, x1, y1, 26, down ? Hex(0x3a2412, 0.95f) : Hex(0x26303c, 0.95f), down ? kAccent : kBorder, 4);
    // Rubber ribs across the pad.
    const int ribs = static_cast<int>((y1 - y0 - 40) / 26);
    // Ribs sit 26 pixels apart after 40 are kept free for the ends: a pad 266 high has 226 / 26,
    // cut to 8. A pad under 66 high gets none.
    for (int k = 0; k < ribs; ++k) {
        const float y = y0 + 30 + 26.0f * static_cast<float>(k);
        c.Draw(Capsule({x0 + 26, y}, {x1 - 26, y}, 6.5f), down ? kAccent.Scaled(0.9f) : Hex(0x0c1016));
        c.Draw(Capsule({x0 + 26, y - 2}, {x1 - 26, y - 2}, 3.0f), down ? Hex(0xffc27a, 0.8f) : Hex(0x46505e));
    }
    Save(c, out, std::string("Hud/") + name);
}

void Gear(const std::string& out, bool reverse) {
    Canvas c(180, 180);
    RoundButton(c, 180, reverse, Hex(0xd83a1c));
    c.Text(reverse ? "R" : "D", 90, 112, 92, kWhite, 3, Hex(0x000000, 0.6f));
    // An arrow along the direction of travel above the letter.
    const float y = reverse ? 146.0f : 34.0f, dir = reverse ? 1.0f : -1.0f;
    // dir flips the triangle: forward has its tip at y = 22 over the letter, reverse at y = 158
    // under it, each with its base 14 pixels behind.
    c.Draw(Polygon({{90, y + dir * 12}, {78, y - dir * 2}, {102, y - dir * 2}}), reverse ? kWhite : kAccent);
    Save(c, out, reverse ? "Hud/gearR" : "Hud/gearD");
}

void Handbrake(const std::string& out, bool on) {
    Canvas c(180, 180);
    RoundButton(c, 180, on, Hex(0xd8261c));
    const Vec m{90, 90};
    const Rgba ink = on ? kWhite : Hex(0xc8ced6);
    c.Draw(Ring(m, 36, 9), ink);
    // The side arcs are centred on the left (pi) and on the right (0) and span about 0.7 radians
    // either way, so they bracket the ring evenly.
    c.Draw(Arc(m, 54, 8, 2.45f, 3.85f), ink);
    c.Draw(Arc(m, 54, 8, -0.7f, 0.7f), ink);
    c.Draw(Capsule({90, 72}, {90, 96}, 6), ink);
    c.Draw(Circle({90, 110}, 6.5f), ink);
    Save(c, out, on ? "Hud/handbrakeOn" : "Hud/handbrakeOff");
}

void SteeringWheel(const std::string& out) {
    const float s = 420;
    Canvas c(static_cast<int>(s), static_cast<int>(s));
    const Vec m{s / 2, s / 2};
    c.Shadow(Ring(m, 178, 44), 0, 6, 10, Hex(0x000000, 0.5f));
    c.Draw(Ring(m, 178, 48), kBorder);
    // Both rings have radius 178; the narrower one covers the middle of the pale one and leaves a
    // thin light line along both edges.
    c.Draw(Ring(m, 178, 42), Radial(Hex(0x3a4452), Hex(0x141a22), {m.x, m.y - 120}, 330));
    // Finger grips round the rim.
    for (int k = 0; k < 28; ++k) {
        const float a = kTau * static_cast<float>(k) / 28.0f;
        c.Draw(Capsule({m.x + std::cos(a) * 168, m.y + std::sin(a) * 168},
                       {m.x + std::cos(a) * 188, m.y + std::sin(a) * 188}, 2.2f),
               Hex(0x0a0d12, 0.8f));
    }
    // Three spokes and the hub.
    for (float a : {0.0f, 3.1415927f, 1.5707963f}) {
        // The three angles point right, left and down. A tip at 160 plus its round end of 24
        // reaches 184, past the rim's centre line at 178, so the spoke joins the rim. The hub is
        // drawn later and hides where the spokes cross.
        const Vec tip{m.x + std::cos(a) * 160, m.y + std::sin(a) * 160};
        // Comparing floats exactly works here because `a` is a copy of the same literal; change
        // the angle in the list and in both tests together.
        c.Draw(Capsule(m, tip, a == 1.5707963f ? 20.0f : 24.0f), Hex(0x202833));
        c.Draw(Capsule(m, tip, a == 1.5707963f ? 14.0f : 18.0f), Vertical(Hex(0x4a5564), Hex(0x262e39), 180, 260));
    }
    c.Draw(Circle(m, 62), kBorder);
    c.Draw(Circle(m, 58), Radial(Hex(0x46505e), Hex(0x1a2029), {m.x, m.y - 30}, 90));
    c.Draw(Star(m, 26, 11), kAccent);
    // The top marker shows the wheel's turn.
    c.Draw(RoundRect(m.x - 12, m.y - 200, m.x + 12, m.y - 156, 5), kAccent);
    Save(c, out, "Hud/steeringWheel");
}

void FuelIcon(const std::string& out) {
    Canvas c(96, 96);
    const Rgba ink = kAccent;
    c.Draw(RoundRect(20, 18, 56, 84, 6), ink);
    c.Draw(RoundRect(27, 26, 49, 44, 3), kInk);
    c.Draw(RoundRect(14, 80, 62, 88, 3), ink);
    // The three hose pieces share their end points, (70, 40) and (74, 70), so their round ends
    // close the bends without a gap.
    c.Draw(Capsule({56, 40}, {70, 40}, 4), ink);
    c.Draw(Capsule({70, 40}, {74, 70}, 4), ink);
    c.Draw(Capsule({74, 70}, {80, 30}, 3.5f), ink);
    Save(c, out, "Hud/fuelIcon");
}

void ConditionIcon(const std::string& out) {
    Canvas c(96, 96);
    const Rgba ink = Hex(0x5cd65c);
    const Shape handle = Capsule({30, 70}, {62, 38}, 8);
    // A round and a square cutter are merged and taken out of the disc's upper right, which opens
    // the jaw to the outside. Handle and head are then joined into one shape before drawing, so no
    // seam shows between them.
    const Shape head = Subtract(Circle({66, 32}, 18), Union(Circle({76, 22}, 10), RoundRect(70, 0, 96, 26, 2)));
    c.Draw(Union(handle, head), ink);
    c.Draw(Circle({30, 70}, 3.5f), kInk);
    Save(c, out, "Hud/conditionIcon");
}

void Gauge(const std::string& out) {
    Canvas back(420, 64);
    Panel(back, 4, 4, 416, 58, 22);
    Save(back, out, "Hud/gaugeBack");
    const struct {
        const char* name;
        Rgba top, bottom;
    } fills[] = {{"Hud/fuelFill", Hex(0xffb35a), kAccentDark}, {"Hud/conditionFill", Hex(0x8cf08c), Hex(0x1f9a3a)}};
    // A fill is 20 pixels smaller than the back both ways (400 by 44 against 420 by 64), so
    // centred on it there is a margin of 10 on every side.
    for (const auto& f : fills) {
        Canvas c(400, 44);
        c.Draw(RoundRect(2, 2, 398, 42, 16), Vertical(f.top, f.bottom, 2, 42));
        c.Draw(RoundRect(10, 6, 390, 16, 5), Hex(0xffffff, 0.28f));
        Save(c, out, f.name);
    }
}

// A slider's round knob (white face, accent ring, soft shadow) and the groove it runs in.
void Slider(const std::string& out) {
    Canvas knob(96, 96);
    // The centre lies 2 pixels above the middle to make room for the shadow: 46 + 36 + 5 + 7 = 94,
    // still inside 96.
    const Vec m{48, 46};
    knob.Shadow(Circle(m, 36), 0, 5, 7, Hex(0x000000, 0.55f));
    knob.Draw(Circle(m, 36), kAccentDark);
    knob.Draw(Circle(m, 32), Radial(Hex(0xffffff), Hex(0xd6dbe2), {m.x - 8, m.y - 12}, 50));
    knob.Draw(Ring(m, 12, 4), kAccent);
    knob.Draw(Intersect(Circle(m, 32), Circle({m.x - 10, m.y - 26}, 26)), Hex(0xffffff, 0.5f));
    Save(knob, out, "Hud/sliderKnob");
    Canvas groove(420, 40);
    groove.Draw(RoundRect(2, 2, 418, 38, 18), Hex(0xffffff, 0.30f));
    groove.Draw(RoundRect(4, 4, 416, 36, 16), Vertical(Hex(0x0b0f15), Hex(0x1f2733), 4, 36));
    Save(groove, out, "Hud/sliderGroove");
    Canvas fill(420, 40);
    // Canvas size and rectangle equal those of the groove's inner face, so laid over the groove
    // the fill covers that face exactly. Change them together.
    fill.Draw(RoundRect(4, 4, 416, 36, 16), Vertical(Hex(0xffb35a), kAccentDark, 4, 36));
    fill.Draw(RoundRect(12, 7, 408, 15, 4), Hex(0xffffff, 0.28f));
    Save(fill, out, "Hud/sliderFill");
}

void Coin(const std::string& out) {
    Canvas c(128, 128);
    const Vec m{64, 64};
    c.Shadow(Circle(m, 56), 0, 4, 6, Hex(0x000000, 0.45f));
    c.Draw(Circle(m, 56), kGoldDark);
    c.Draw(Circle(m, 51), Radial(Hex(0xfff3a0), kGold, {50, 44}, 80));
    c.Draw(Ring(m, 41, 4), kGoldDark.Scaled(1.1f));
    c.Draw(Star(m, 26, 11), Hex(0xd99a10));
    // The lighter star is smaller and moved 1.5 pixels up and left, so the darker one shows most
    // at the lower right and the star looks raised.
    c.Draw(Star({m.x - 1.5f, m.y - 1.5f}, 24, 10), Hex(0xffe27a));
    c.Draw(Intersect(Circle(m, 51), Circle({40, 20}, 46)), Hex(0xffffff, 0.25f));
    Save(c, out, "Hud/coin");
}

void Lock(const std::string& out, const std::string& path, float size) {
    Canvas c(static_cast<int>(size), static_cast<int>(size));
    // The design is laid out on a 128 grid and k scales it. The shadow's offset and blur are not
    // multiplied and stay in plain pixels.
    const float k = size / 128.0f;
    c.Shadow(RoundRect(22 * k, 54 * k, 106 * k, 116 * k, 12 * k), 0, 4, 6, Hex(0x000000, 0.5f));
    // From pi to two pi the arc passes over the top. Its ends fall at x = 64 - 26 = 38 and 64 + 26
    // = 90, where the straight legs begin; these run to y = 62, below the body's top at 54, so the
    // body must be drawn after them to hide their round ends.
    c.Draw(Arc({64 * k, 52 * k}, 26 * k, 12 * k, 3.1415927f, 6.2831853f), Hex(0xc9ced6));
    c.Draw(Capsule({38 * k, 52 * k}, {38 * k, 62 * k}, 6 * k), Hex(0xc9ced6));
    c.Draw(Capsule({90 * k, 52 * k}, {90 * k, 62 * k}, 6 * k), Hex(0xc9ced6));
    c.Draw(RoundRect(22 * k, 54 * k, 106 * k, 116 * k, 12 * k), Vertical(kGold, kGoldDark, 54 * k, 116 * k));
    c.Draw(Circle({64 * k, 80 * k}, 9 * k), kInk);
    c.Draw(Capsule({64 * k, 82 * k}, {64 * k, 100 * k}, 4.5f * k), kInk);
    Save(c, out, path);
}

// Round icon buttons of the HUD and menus.
void IconButton(const std::string& out, const char* name, const std::function<void(Canvas&, Vec)>& icon) {
    Canvas c(140, 140);
    RoundButton(c, 140, false);
    // The symbol is painted last, over the finished face, and gets the centre so that it can be
    // written as offsets from m.
    icon(c, {70, 70});
    Save(c, out, std::string("Hud/") + name);
}

void Icons(const std::string& out) {
    const Rgba ink = kWhite;
    // These lambdas may capture by reference because IconButton calls them before it returns.
    IconButton(out, "pause", [&](Canvas& c, Vec m) {
        c.Draw(RoundRect(m.x - 20, m.y - 24, m.x - 6, m.y + 24, 4), ink);
        c.Draw(RoundRect(m.x + 6, m.y - 24, m.x + 20, m.y + 24, 4), ink);
    });
    IconButton(out, "camera", [&](Canvas& c, Vec m) {
        c.Draw(RoundRect(m.x - 34, m.y - 18, m.x + 34, m.y + 26, 8), ink);
        c.Draw(RoundRect(m.x - 14, m.y - 28, m.x + 12, m.y - 12, 4), ink);
        c.Draw(Circle({m.x, m.y + 4}, 15), kPanel);
        c.Draw(Circle({m.x, m.y + 4}, 9), kAccent);
    });
    IconButton(out, "settings", [&](Canvas& c, Vec m) {
        Shape cog = Circle(m, 24);
        for (int k = 0; k < 8; ++k) {
            const float a = kTau * static_cast<float>(k) / 8.0f;
            // Each pass wraps the shape so far in one more Union, ending with a disc and eight
            // teeth as a single shape from which the hole can be cut.
            cog = Union(cog, Capsule({m.x + std::cos(a) * 22, m.y + std::sin(a) * 22},
                                     {m.x + std::cos(a) * 31, m.y + std::sin(a) * 31}, 6));
        }
        c.Draw(Subtract(cog, Circle(m, 10)), ink);
    });
    IconButton(out, "close", [&](Canvas& c, Vec m) {
        c.Draw(Capsule({m.x - 22, m.y - 22}, {m.x + 22, m.y + 22}, 7), ink);
        c.Draw(Capsule({m.x - 22, m.y + 22}, {m.x + 22, m.y - 22}, 7), ink);
    });
    IconButton(out, "retry", [&](Canvas& c, Vec m) {
        // The arc covers 5.1 of the 6.28 radians in a turn and leaves a gap. The arrowhead is
        // placed from the same start angle, so -1.2 must change in the arc and in `tip` together.
        c.Draw(Arc(m, 26, 10, -1.2f, 3.9f), ink);
        const Vec tip{m.x + std::cos(-1.2f) * 26, m.y + std::sin(-1.2f) * 26};
        c.Draw(Polygon({{tip.x - 16, tip.y - 12}, {tip.x + 14, tip.y - 6}, {tip.x - 2, tip.y + 18}}), ink);
    });
    IconButton(out, "next", [&](Canvas& c, Vec m) {
        c.Draw(Polygon({{m.x - 18, m.y - 26}, {m.x + 24, m.y}, {m.x - 18, m.y + 26}}), ink);
        c.Draw(RoundRect(m.x + 22, m.y - 26, m.x + 30, m.y + 26, 3), ink);
    });
    IconButton(out, "home", [&](Canvas& c, Vec m) {
        c.Draw(Polygon({{m.x, m.y - 32}, {m.x + 34, m.y - 2}, {m.x - 34, m.y - 2}}), ink);
        c.Draw(RoundRect(m.x - 24, m.y - 6, m.x + 24, m.y + 28, 3), ink);
        c.Draw(RoundRect(m.x - 8, m.y + 6, m.x + 8, m.y + 28, 2), kPanel);
    });
    IconButton(out, "sound", [&](Canvas& c, Vec m) {
        c.Draw(Polygon({{m.x - 30, m.y - 10},
                        {m.x - 16, m.y - 10},
                        {m.x, m.y - 26},
                        {m.x, m.y + 26},
                        {m.x - 16, m.y + 10},
                        {m.x - 30, m.y + 10}}),
               ink);
        c.Draw(Arc({m.x, m.y}, 16, 6, -0.9f, 0.9f), ink);
        c.Draw(Arc({m.x, m.y}, 30, 6, -0.9f, 0.9f), ink);
    });
    IconButton(out, "video", [&](Canvas& c, Vec m) {
        c.Draw(RoundRect(m.x - 34, m.y - 24, m.x + 34, m.y + 24, 8), ink);
        c.Draw(Polygon({{m.x - 10, m.y - 14}, {m.x + 16, m.y}, {m.x - 10, m.y + 14}}), kAccent);
    });
    for (bool right : {false, true}) {
        Canvas c(120, 160);
        const float d = right ? 1.0f : -1.0f;
        // d mirrors the chevron about x = 60: the outer tip is at 110 for the right arrow and at
        // 10 for the left. Mirroring reverses the order of the points, which the even-odd inside
        // test does not mind.
        const Shape chevron = Polygon({{60 - d * 26, 22},
                                       {60 + d * 30, 80},
                                       {60 - d * 26, 138},
                                       {60 - d * 6, 138},
                                       {60 + d * 50, 80},
                                       {60 - d * 6, 22}});
        c.Shadow(chevron, 0, 5, 7, Hex(0x000000, 0.5f));
        c.Draw(Offset(chevron, 3), kPanel);
        c.Draw(chevron, Vertical(Hex(0xffb060), kAccent, 20, 140));
        Save(c, out, right ? "Hud/arrowRight" : "Hud/arrowLeft");
    }
}

void Panels(const std::string& out) {
    Canvas panel(256, 256);
    Panel(panel, 8, 6, 248, 246, 36);
    Save(panel, out, "Hud/panel");
    Canvas button(360, 136);
    Panel(button, 8, 6, 352, 126, 40, kAccent, Hex(0xffd0a0, 0.9f), 4);
    // The first rectangle repeats Panel's inner face (8 + 4 = 12, radius 40 - 4 = 36), and the
    // second cuts the gloss off at y = 60. A change to the panel's numbers has to be repeated
    // here.
    button.Draw(Intersect(RoundRect(12, 10, 348, 122, 36), RoundRect(0, 0, 360, 60, 0)), Hex(0xffffff, 0.16f));
    Save(button, out, "Hud/button");
    Canvas dark(360, 136);
    Panel(dark, 8, 6, 352, 126, 40, kPanelLight);
    Save(dark, out, "Hud/buttonDark");
    Canvas green(360, 136);
    Panel(green, 8, 6, 352, 126, 40, Hex(0x2fa84f), Hex(0xb0f0c0, 0.9f), 4);
    Save(green, out, "Hud/buttonGreen");
    // Level buttons: open (the number is drawn over it), won (a gold rim), locked (greyed, padlock).
    const struct {
        const char* name;
        Rgba fill, border;
    } levels[] = {{"Hud/levelButton", kPanelLight, kBorder},
                  {"Hud/levelButtonDone", Hex(0x3a2a14, 0.95f), kGold},
                  {"Hud/levelButtonLocked", Hex(0x1a1d22, 0.9f), Hex(0xffffff, 0.15f)}};
    for (const auto& l : levels) {
        Canvas c(200, 200);
        Panel(c, 10, 8, 190, 188, 32, l.fill, l.border, 4);
        c.Draw(Intersect(RoundRect(14, 12, 186, 184, 28), RoundRect(0, 0, 200, 70, 0)), Hex(0xffffff, 0.07f));
        // The name in the table decides who gets the padlock, so renaming that entry means
        // changing this test. The std::string makes it compare text; two char pointers would
        // compare addresses.
        if (std::string(l.name) == "Hud/levelButtonLocked") {
            Canvas lock(1, 1);
            (void)lock;
            // This is the layout of Lock in greys, shrunk to 0.7 and shifted: its middle, 64,
            // lands at 55 + 44.8 = 99.8, the centre of the 200 pixel button.
            const float k = 0.7f, ox = 55, oy = 48;
            c.Draw(Arc({ox + 64 * k, oy + 52 * k}, 26 * k, 12 * k, 3.1415927f, 6.2831853f), Hex(0x8a9099));
            c.Draw(Capsule({ox + 38 * k, oy + 52 * k}, {ox + 38 * k, oy + 62 * k}, 6 * k), Hex(0x8a9099));
            c.Draw(Capsule({ox + 90 * k, oy + 52 * k}, {ox + 90 * k, oy + 62 * k}, 6 * k), Hex(0x8a9099));
            c.Draw(RoundRect(ox + 22 * k, oy + 54 * k, ox + 106 * k, oy + 116 * k, 10 * k), Hex(0x6a7079));
            c.Draw(Circle({ox + 64 * k, oy + 82 * k}, 8 * k), Hex(0x1a1d22));
        }
        Save(c, out, l.name);
    }
}

}  // namespace

// If one of these calls throws, the files before it are already written and those after it are
// not.
void WriteHud(const std::string& out) {
    Stars(out, 0, "nostar");
    Stars(out, 1, "1star");
    Stars(out, 2, "2star");
    Stars(out, 3, "3star");
    Pedal(out, "gas", 180, 290, false);
    Pedal(out, "gasDown", 180, 290, true);
    Pedal(out, "brake", 250, 210, false);
    Pedal(out, "brakeDown", 250, 210, true);
    Gear(out, false);
    Gear(out, true);
    Handbrake(out, true);
    Handbrake(out, false);
    SteeringWheel(out);
    FuelIcon(out);
    ConditionIcon(out);
    Gauge(out);
    Slider(out);
    Coin(out);
    Lock(out, "Hud/lock", 128);
    Icons(out);
    Panels(out);
}

}  // namespace artgen
