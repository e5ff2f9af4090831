/*
 * Composes the loading screens, the promotion pictures and the app icon from a layered landscape,
 * a truck seen from the side and text. WritePosters supplies the words and most colours; Loading,
 * Promo and AppIcon paint from back to front, background first, then ridges and truck, and save
 * the result. Ridge and Truck serve all three. The picture number also sets the phase of the
 * ridges in Loading and Promo, so their scenes differ yet have the same outlines on every run.
 */
#include "Palette.h"
#include "Pictures.h"
#include "Write.h"

#include <cmath>
#include <string>
#include <vector>

namespace artgen {

namespace {

// A ridge line across the picture: a sum of sines, filled down to the bottom.
Shape Ridge(float w, float h, float base, float amp, float f1, float f2, float phase) {
    // The two lower corners lie 10 pixels outside the picture, which keeps the polygon's bottom
    // edge out of sight.
    std::vector<Vec> pts{{-10, h + 10}};
    for (int i = 0; i <= 64; ++i) {
        const float x = w * static_cast<float>(i) / 64.0f;
        // The weights 0.6 and 0.4 add up to 1, so the line stays within amp of base: 374.4 with
        // amp 60 keeps it between 314.4 and 434.4. f1 and f2 are radians per pixel.
        const float y = base - amp * (0.6f * std::sin(x * f1 + phase) + 0.4f * std::sin(x * f2 + phase * 1.7f));
        pts.push_back({x, y});
    }
    pts.push_back({w + 10, h + 10});
    return Polygon(pts);
}

// An off-road pickup from the side, facing right: `s` is its length in pixels.
void Truck(Canvas& c, float x, float ground, float s, const Rgba& paint, float tilt = 0.0f) {
    const float k = s / 100.0f;
    auto P = [&](float px, float py) {
        // Rotate by the tilt about the rear wheel so the truck climbs.
        const float ca = std::cos(tilt), sa = std::sin(tilt);
        // Points are in hundredths of the truck's length, with the origin on the ground at its
        // tail and negative y upwards. They are turned about that origin, then scaled. A positive
        // tilt lifts the nose: 0.04 at 300 pixels raises it by about 12.
        return Vec{x + (px * ca + py * sa) * k, ground + (-px * sa + py * ca) * k};
    };
    const float wheelR = 11.0f;
    const Shape body = Polygon(
        {P(0, -14), P(100, -14), P(100, -26), P(94, -32), P(66, -34), P(58, -50), P(36, -50), P(34, -33), P(0, -33)});
    c.Shadow(body, 0, 6 * k, 6 * k, Hex(0x000000, 0.35f));
    c.Draw(body, Vertical(paint.Scaled(1.2f), paint.Scaled(0.75f), ground - 50 * k, ground - 14 * k));
    c.Draw(Polygon({P(40, -35), P(38, -47), P(55, -47), P(62, -35)}), Hex(0x1a222c));
    c.Draw(Polygon({P(96, -28), P(100, -28), P(100, -22), P(96, -22)}), Hex(0xfff4c8));
    for (float wx : {20.0f, 80.0f}) {
        // Only the wheel's centre needs the tilt, as a circle looks the same however it is turned.
        const Vec m = P(wx, -wheelR);
        c.Draw(Circle(m, (wheelR + 3) * k), Hex(0x111317));
        c.Draw(Circle(m, wheelR * 0.55f * k), Hex(0xb8bec8));
        c.Draw(Circle(m, wheelR * 0.2f * k), Hex(0x3a3f46));
    }
}

void Sky(Canvas& c, const Rgba& top, const Rgba& horizon) {
    // Clear fills the whole picture, so this has to come before any other drawing. The horizon
    // colour is reached at 70% of the height, 504 of 720.
    c.Clear(Vertical(top, horizon, 0, static_cast<float>(c.height()) * 0.7f));
}

void Loading(const std::string& out, int n, const std::string& tip, const Rgba& top, const Rgba& horizon,
             const Rgba& far, const Rgba& near, const Rgba& paint) {
    const float w = 1280, h = 720;
    Canvas c(static_cast<int>(w), static_cast<int>(h));
    Sky(c, top, horizon);
    c.Draw(Circle({w * 0.78f, h * 0.24f}, 54), Hex(0xfff6d8, 0.9f));
    c.Draw(Circle({w * 0.78f, h * 0.24f}, 90), Hex(0xfff6d8, 0.15f));
    c.Draw(Ridge(w, h, h * 0.52f, 60, 0.006f, 0.017f, static_cast<float>(n)), far);
    c.Draw(Ridge(w, h, h * 0.66f, 44, 0.009f, 0.023f, static_cast<float>(n) * 2.3f), Mix(far, near, 0.5f));
    const Shape hill = Ridge(w, h, h * 0.72f, 16, 0.004f, 0.013f, 0.7f + static_cast<float>(n));
    c.Draw(hill, Vertical(near.Scaled(1.1f), near.Scaled(0.7f), h * 0.65f, h));
    // The truck's height is a fixed number close to the hill's base of 0.72 h, not read from the
    // ridge, so moving the hill means moving the truck.
    Truck(c, w * 0.30f, h * 0.715f, 300, paint, 0.04f);
    // The tip on a dark band with the accent title.
    const Shape band = RoundRect(120, h - 176, w - 120, h - 36, 28);
    c.Shadow(band, 0, 6, 10, Hex(0x000000, 0.5f));
    c.Draw(band, kBorder);
    c.Draw(RoundRect(123, h - 173, w - 123, h - 39, 25), kPanel);
    c.Draw(RoundRect(150, h - 156, 300, h - 112, 14), kAccent);
    // Text expects UTF-8, so this source has to be stored and compiled as UTF-8. The x of 225 is
    // the middle of the chip from 150 to 300.
    c.Text("小贴士", 225, h - 120, 34, kWhite);
    // The tip goes out as one line with no wrapping here, so it must fit the band, 1040 pixels
    // wide.
    c.Text(tip, w * 0.5f, h - 64, 40, kWhite, 2, Hex(0x000000, 0.7f));
    c.Text("加载中…", w - 220, h - 120, 30, Hex(0xffffff, 0.75f));
    c.Text("山脊越野", w * 0.5f, 110, 96, kWhite, 5, Hex(0x000000, 0.55f));
    Save(c, out, "Loading/tip" + std::to_string(n));
}

void Promo(const std::string& out, int n, const std::string& title, const std::string& line, const Rgba& top,
           const Rgba& horizon, const Rgba& ground, const Rgba& paint) {
    const float w = 1024, h = 600;
    Canvas c(static_cast<int>(w), static_cast<int>(h));
    Sky(c, top, horizon);
    c.Draw(Ridge(w, h, h * 0.6f, 70, 0.007f, 0.021f, static_cast<float>(n) * 1.3f), horizon.Scaled(0.7f));
    c.Draw(Ridge(w, h, h * 0.8f, 36, 0.005f, 0.016f, static_cast<float>(n)), ground);
    Truck(c, w * 0.5f, h * 0.83f, 380, paint, -0.05f);
    c.Text(title, w * 0.5f, 120, 92, kWhite, 5, Hex(0x000000, 0.6f));
    c.Text(line, w * 0.5f, 185, 40, kGold, 3, Hex(0x000000, 0.6f));
    // Drawn after the truck, whose rear tyre reaches below the button's top edge at y = 490. The
    // radius of 40 is half the height, which makes the ends fully round.
    const Shape button = RoundRect(w * 0.5f - 170, h - 110, w * 0.5f + 170, h - 30, 40);
    c.Shadow(button, 0, 5, 8, Hex(0x000000, 0.5f));
    c.Draw(button, Hex(0xffd0a0));
    c.Draw(RoundRect(w * 0.5f - 166, h - 106, w * 0.5f + 166, h - 34, 36),
           Vertical(Hex(0xffa040), kAccentDark, h - 106, h - 34));
    c.Text("立即下载", w * 0.5f, h - 56, 44, kWhite, 2, Hex(0x000000, 0.4f));
    Save(c, out, "Promo/" + std::to_string(n));
}

void AppIcon(const std::string& out) {
    const float s = 512;
    Canvas c(static_cast<int>(s), static_cast<int>(s));
    const Shape tile = RoundRect(16, 16, s - 16, s - 16, 96);
    c.Draw(tile, Vertical(Hex(0x2a6fd6), Hex(0xffb347), 16, s - 16));
    // Clipping to the tile keeps the ridges out of its rounded corners, which stay transparent.
    c.Draw(Intersect(tile, Ridge(s, s, s * 0.62f, 70, 0.012f, 0.03f, 1.0f)), Hex(0x7a4a22));
    c.Draw(Intersect(tile, Ridge(s, s, s * 0.8f, 30, 0.01f, 0.025f, 2.0f)), Hex(0x4a7a2c));
    Truck(c, 80, s * 0.83f, 360, kAccent, 0.12f);
    Save(c, out, "Icon/icon");
}

}  // namespace

void WritePosters(const std::string& out) {
    // The last colour is the truck's paint. In these calls it is a literal equal to an entry of
    // kPaints, so a change in that table does not reach these pictures.
    Loading(out, 1, "上坡前先提速，坡上稳住油门，别猛踩也别松脚。", Hex(0x3b7fd9), Hex(0xcfe6f5), Hex(0x6c8fa8),
            Hex(0x4f8a32), Hex(0xc8140e));
    Loading(out, 2, "两个轮子悬空超过四秒就会被困住，落地前扶稳方向。", Hex(0xd9743b), Hex(0xf5dcb0), Hex(0xb07a50),
            Hex(0xc89a5a), Hex(0x1a55b8));
    Loading(out, 3, "每次碰撞都会损耗车况，零碰撞到达终点可得三颗星。", Hex(0x4a6fa5), Hex(0xe0e4e8), Hex(0x7d7a74),
            Hex(0x8a7f70), Hex(0x5c6b34));
    Promo(out, 1, "泥地卡车 2", "更多卡车，更深的泥潭！", Hex(0x2f5f9a), Hex(0xbcd8ee), Hex(0x5a4030), Hex(0xe8620f));
    Promo(out, 2, "沙漠拉力", "穿越沙丘，挑战极限！", Hex(0xe07a30), Hex(0xffe0a8), Hex(0xd0a060), Hex(0x1a55b8));
    Promo(out, 3, "极限停车", "考验你的驾驶技术！", Hex(0x1a2a48), Hex(0x6a86b0), Hex(0x3a4048), Hex(0xf0c419));
    AppIcon(out);
}

}  // namespace artgen
