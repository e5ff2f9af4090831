/*
 * Draws simple HUD pictures pixel by pixel and registers each as a sprite under its resource path
 * when no PNG exists there. RegisterHudPictures pairs a path and size with a Shade, which gives
 * one pixel's colour from its position, and Draw runs that function over a new texture. The shades
 * turn distances from a shape's outline into alpha through Edge, so borders fade over one pixel.
 * Positions count from the picture's centre, with positive y towards the top.
 */
#include "game/level/HudPictures.h"

#include "engine/core/Resources.h"
#include "engine/math/Color.h"
#include "engine/math/Mathf.h"
#include "engine/render/Texture.h"
#include "engine/ui/Sprite.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace game {

namespace {

using engine::Color;

// Coverage of a soft edge at signed distance d (pixels, negative inside).
float Edge(float d) { return std::clamp(0.5f - d, 0.0f, 1.0f); }

// Signed distance to a rounded rectangle of half size (hx, hy) and corner radius r.
float RoundRect(float x, float y, float hx, float hy, float r) {
    // Shrinking the box by r leaves the corner centres, so the length of (ox, oy) rounds the
    // corners, while the min term serves points inside. For the 96 by 144 gas pedal hx is 46, hy
    // 70 and r 21.12: at the centre qx is -24.88 and qy -48.88, giving -24.88 - 21.12 = -46, the
    // distance to the nearer side.
    const float qx = std::fabs(x) - hx + r, qy = std::fabs(y) - hy + r;
    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

using Shade = std::function<Color(float x, float y, float w, float h)>;

void Draw(const std::string& path, int w, int h, const Shade& shade) {
    std::error_code ec;
    // This overload does not throw: if the check itself fails it returns false, and the picture is
    // drawn.
    if (std::filesystem::exists(engine::Resources::ContentPath(path + ".png"), ec)) return;
    auto tex = std::make_shared<engine::Texture>(w, h, Color::clear());
    tex->name = path;
    tex->filterMode = engine::Texture::FilterMode::Bilinear;
    tex->wrapMode = engine::Texture::WrapMode::Clamp;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            tex->SetPixel(x, y,
                          shade(static_cast<float>(x) + 0.5f - w * 0.5f, static_cast<float>(y) + 0.5f - h * 0.5f,
                                static_cast<float>(w), static_cast<float>(h)));
    tex->Apply();
    engine::Resources::Register<engine::Sprite>(path, std::make_shared<engine::Sprite>(tex));
}

// A steering wheel: rim, three spokes, hub, and an orange mark at the top.
Color Wheel(float x, float y, float w, float) {
    const float c = w * 0.5f;
    const float r = std::sqrt(x * x + y * y);
    // Height is ignored, so the texture must be square. At 256 pixels the rim runs from radius
    // 94.72 to 126 and the hub ends at 25.6.
    const float outer = c - 2.0f, inner = c * 0.74f, hub = c * 0.2f;
    float a = std::min(Edge(r - outer), Edge(inner - r));
    a = std::max(a, Edge(r - hub));
    for (float deg : {-90.0f, 30.0f, 150.0f}) {
        const float rad = deg * engine::Mathf::Deg2Rad;
        const float ux = std::cos(rad), uy = std::sin(rad);
        const float along = x * ux + y * uy, across = std::fabs(-x * uy + y * ux);
        // Testing along keeps one half of the line through the centre, which makes a spoke and not
        // a full bar. The 2 extra pixels carry the spoke under the rim's soft inner edge, so no
        // gap shows.
        if (along > 0.0f && r < inner + 2.0f) a = std::max(a, Edge(across - c * 0.08f));
    }
    if (a <= 0.0f) return Color::clear();
    // The mark starts 4 pixels inside the rim because the inner edge curves down, from 94.72 at x
    // 0 to about 93.85 at x 12.8. The alpha still trims it to the rim.
    if (y > inner - 4.0f && std::fabs(x) < c * 0.1f) return Color(1.0f, 0.55f, 0.12f, a);
    const float light = 0.22f + 0.08f * (y / c);
    return Color(light, light, light + 0.03f, a);
}

// A gold coin with a rim and a soft highlight.
Color Coin(float x, float y, float w, float) {
    const float c = w * 0.5f - 1.0f;
    const float r = std::sqrt(x * x + y * y);
    const float a = Edge(r - c);
    if (a <= 0.0f) return Color::clear();
    const float rim = r > c * 0.78f ? 0.78f : 1.0f;
    const float light = 0.86f + 0.14f * (y - x) / (2.0f * c);
    return Color(1.0f * rim * light, 0.80f * rim * light, 0.22f * rim, a);
}

// Signed distance to a five-pointed star of outer radius R centred at (cx, cy), point up.
float Star(float x, float y, float cx, float cy, float R) {
    float vx[10], vy[10];
    for (int k = 0; k < 10; ++k) {
        const float ang = static_cast<float>(k) * engine::Mathf::PI / 5.0f;
        const float r = k % 2 == 0 ? R : R * 0.45f;
        vx[k] = cx + r * std::sin(ang);
        vy[k] = cy + r * std::cos(ang);
    }
    float best = 1e9f;
    bool inside = false;
    for (int k = 0, l = 9; k < 10; l = k++) {
        const float ex = vx[k] - vx[l], ey = vy[k] - vy[l];
        const float t = std::clamp(((x - vx[l]) * ex + (y - vy[l]) * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
        const float dx = x - (vx[l] + ex * t), dy = y - (vy[l] + ey * t);
        best = std::min(best, std::sqrt(dx * dx + dy * dy));
        // Even-odd rule: each edge that a ray to the right crosses flips the result. The first
        // condition also ensures that ey is not zero before the division.
        if ((vy[k] > y) != (vy[l] > y) && x < vx[l] + (y - vy[l]) * ex / ey) inside = !inside;
    }
    return inside ? -best : best;
}

Shade Stars(int lit) {
    return [lit](float x, float y, float w, float h) {
        const float R = h * 0.46f;
        for (int i = 0; i < 3; ++i) {
            // At 384 by 128 the centres lie at x -128, 0 and 128 and the stars do not overlap, so
            // the first one that covers a pixel can settle its colour.
            const float cx = (static_cast<float>(i) - 1.0f) * w / 3.0f;
            const float cy = i == 1 ? h * 0.02f : -h * 0.04f;
            const float d = Star(x, y, cx, cy, i == 1 ? R : R * 0.86f);
            const float a = Edge(d);
            if (a <= 0.0f) continue;
            if (i < lit) {
                const float light = 0.9f + 0.1f * (y / h);
                return Color(1.0f * light, 0.78f * light, 0.15f, a);
            }
            return Color(0.25f, 0.27f, 0.31f, a * 0.9f);
        }
        return Color::clear();
    };
}

// A rounded button face of colour `c`, with a lighter top and, for pedals, grooves.
Shade Face(Color c, bool grooves) {
    return [c, grooves](float x, float y, float w, float h) {
        const float d = RoundRect(x, y, w * 0.5f - 2.0f, h * 0.5f - 2.0f, std::min(w, h) * 0.22f);
        const float a = Edge(d);
        if (a <= 0.0f) return Color::clear();
        float shade = 0.82f + 0.22f * (y / h + 0.5f) * 0.8f;
        if (d > -6.0f) shade *= 1.25f;  // a light border
        if (grooves) {
            const float period = h / 7.0f;
            // The position within one groove period, from 0 to 1. At h 144 a period is 20.57
            // pixels and the dark band about 5; the limit on y drops the lowest and highest bands,
            // leaving five.
            const float g = std::fmod(y + h * 0.5f, period) / period;
            if (std::fabs(x) < w * 0.32f && g > 0.55f && g < 0.8f && std::fabs(y) < h * 0.36f) shade *= 0.72f;
        }
        return Color(std::min(1.0f, c.r * shade), std::min(1.0f, c.g * shade), std::min(1.0f, c.b * shade), a * c.a);
    };
}

}  // namespace

void RegisterHudPictures() {
    static bool registered = false;
    if (registered) return;
    // Later calls return at once, so a picture file added while the program runs is not noticed.
    registered = true;
    Draw("Hud/steeringWheel", 256, 256, Wheel);
    Draw("Hud/coin", 64, 64, Coin);
    Draw("Hud/nostar", 384, 128, Stars(0));
    Draw("Hud/1star", 384, 128, Stars(1));
    Draw("Hud/2star", 384, 128, Stars(2));
    Draw("Hud/3star", 384, 128, Stars(3));
    const Color gas(0.25f, 0.72f, 0.32f, 1.0f), brake(0.86f, 0.26f, 0.2f, 1.0f);
    Draw("Hud/gas", 96, 144, Face(gas, true));
    Draw("Hud/gasDown", 96, 144, Face(Color(gas.r * 0.6f, gas.g * 0.6f, gas.b * 0.6f, 1.0f), true));
    Draw("Hud/brake", 96, 128, Face(brake, true));
    Draw("Hud/brakeDown", 96, 128, Face(Color(brake.r * 0.6f, brake.g * 0.6f, brake.b * 0.6f, 1.0f), true));
    Draw("Hud/gearD", 128, 96, Face(Color(0.24f, 0.42f, 0.72f, 1.0f), false));
    Draw("Hud/gearR", 128, 96, Face(Color(0.95f, 0.58f, 0.14f, 1.0f), false));
    Draw("Hud/handbrakeOff", 128, 96, Face(Color(0.26f, 0.28f, 0.33f, 1.0f), false));
    Draw("Hud/handbrakeOn", 128, 96, Face(Color(0.86f, 0.26f, 0.2f, 1.0f), false));
    Draw("Hud/button", 128, 128, Face(Color(1.0f, 1.0f, 1.0f, 1.0f), false));
    Draw("Hud/panel", 128, 128, Face(Color(1.0f, 1.0f, 1.0f, 1.0f), false));
}

}  // namespace game
