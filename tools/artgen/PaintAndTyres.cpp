#include "Palette.h"
#include "Pictures.h"
#include "Write.h"

#include <cmath>
#include <string>

namespace artgen {

namespace {

const char* const kLetters[4] = {"a", "b", "c", "d"};

// Car 1's paint as the body's picture: the body seen from above spans u = 0.25 … 0.75 across and
// the length along v; two racing stripes run down the middle of hood, roof and bed.
void Car1Paint(const std::string& out, int k, const Paint& p) {
    Canvas c(256, 512);
    c.Clear(Solid(p.body));
    for (float side : {-1.0f, 1.0f}) {
        const float x0 = 128.0f + side * 5.0f, x1 = 128.0f + side * 17.0f;
        c.Draw(RoundRect(std::min(x0, x1), -10, std::max(x0, x1), 522, 1), p.stripe);
    }
    Save(c, out, "Textures/Car1/" + std::to_string(k));
}

void PaintMaterial(const std::string& out, int car, int k, const Paint& p) {
    WriteText(out, "Textures/Car" + std::to_string(car) + "/" + std::to_string(k) + ".material.json",
              "{ \"shader\": \"Lit\", \"color\": " + ColourJson(p.body) + ", \"specular\": 0.4 }\n");
}

// A garage swatch: a glossy rounded chip of the paint in a thin light frame.
void Swatch(const std::string& out, int car, int k, const Paint& p) {
    Canvas c(128, 128);
    const Shape chip = RoundRect(10, 10, 118, 118, 22);
    c.Shadow(chip, 0, 4, 6, Hex(0x000000, 0.45f));
    c.Draw(chip, kBorder.WithAlpha(0.9f));
    const Shape inner = RoundRect(15, 15, 113, 113, 18);
    c.Draw(inner, Vertical(p.body.Scaled(1.25f), p.body.Scaled(0.7f), 15, 113));
    if (car == 1)
        for (float side : {-1.0f, 1.0f})
            c.Draw(Intersect(inner, RoundRect(64 + side * 8 - 5, 0, 64 + side * 8 + 5, 128, 0)), p.stripe);
    c.Draw(Intersect(inner, Circle({40, -30}, 90)), Hex(0xffffff, 0.18f));
    Save(c, out, "Sprites/Color/" + std::to_string(car) + "/" + kLetters[k - 1]);
}

// The tyre's picture: u across the sidewall (0.55 at the rim, 0.95 at the tread), the letter
// band between 0.7 and 0.8.
void TyreTexture(const std::string& out, int t, const Tyre& tyre) {
    Canvas c(64, 8);
    c.Clear([&](float x, float y) {
        const float u = x / 64.0f;
        const float grain = 0.92f + 0.08f * std::sin(x * 2.1f + y * 1.3f);
        return (u > 0.7f && u < 0.8f) ? tyre.band : tyre.rubber.Scaled(grain);
    });
    Save(c, out, "Textures/Tires/" + std::to_string(t));
    WriteText(out, "TireMaterials/" + std::to_string(t) + ".material.json",
              "{ \"shader\": \"Lit\", \"color\": [1, 1, 1, 1], \"texture\": \"Textures/Tires/" + std::to_string(t) +
                  "\", \"specular\": 0.1 }\n");
}

// The garage's tyre swatch: the tyre from the side with its tread blocks, band and rim.
void TyreSwatch(const std::string& out, int t, const Tyre& tyre) {
    Canvas c(128, 128);
    const Vec m{64, 64};
    c.Shadow(Circle(m, 56), 0, 4, 6, Hex(0x000000, 0.5f));
    Shape tread = Circle(m, 54);
    for (int k = 0; k < 18; ++k) {
        const float a = 6.2831853f * static_cast<float>(k) / 18.0f;
        tread = Subtract(tread, Capsule({m.x + std::cos(a) * 56, m.y + std::sin(a) * 56},
                                        {m.x + std::cos(a) * 50, m.y + std::sin(a) * 50}, 2.2f));
    }
    c.Draw(tread, tyre.rubber.Scaled(1.4f));
    c.Draw(Circle(m, 47), tyre.rubber);
    c.Draw(Ring(m, 40, 5), tyre.band.Scaled(t == 1 || t == 3 ? 1.6f : 1.0f));
    c.Draw(Circle(m, 31), Vertical(Hex(0xe8eaee), Hex(0x8a9099), 33, 95));
    for (int k = 0; k < 6; ++k) {
        const float a = 6.2831853f * static_cast<float>(k) / 6.0f + 0.5f;
        c.Draw(Capsule({m.x + std::cos(a) * 8, m.y + std::sin(a) * 8}, {m.x + std::cos(a) * 26, m.y + std::sin(a) * 26},
                       4),
               Hex(0x5a6068));
    }
    c.Draw(Circle(m, 8), Hex(0x3a3f46));
    Save(c, out, "Sprites/Tire/" + std::string(kLetters[t - 1]));
}

}  // namespace

void WritePaintAndTyres(const std::string& out) {
    for (int car = 1; car <= 5; ++car)
        for (int k = 1; k <= 4; ++k) {
            const Paint& p = kPaints[static_cast<size_t>(car - 1)][static_cast<size_t>(k - 1)];
            if (car == 1)
                Car1Paint(out, k, p);
            else
                PaintMaterial(out, car, k, p);
            Swatch(out, car, k, p);
        }
    for (int t = 1; t <= 4; ++t) {
        TyreTexture(out, t, kTyres[static_cast<size_t>(t - 1)]);
        TyreSwatch(out, t, kTyres[static_cast<size_t>(t - 1)]);
    }
}

}  // namespace artgen
