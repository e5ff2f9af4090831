#pragma once
// The colours every picture shares, and the paint and tyre tables of the garage.

#include "Canvas.h"

#include <array>

namespace artgen {

inline constexpr Rgba kPanel = Hex(0x18202b, 0.92f);  // rounded dark panels
inline constexpr Rgba kPanelLight = Hex(0x2a3545, 0.95f);
inline constexpr Rgba kBorder = Hex(0xffffff, 0.38f);  // their thin light border
inline constexpr Rgba kAccent = Hex(0xff8a1e);         // the one accent colour
inline constexpr Rgba kAccentDark = Hex(0xc85a00);
inline constexpr Rgba kGold = Hex(0xffc72c);
inline constexpr Rgba kGoldDark = Hex(0xb8800a);
inline constexpr Rgba kWhite = Hex(0xffffff);
inline constexpr Rgba kInk = Hex(0x10151c);

/// One paint of a car: body colour and, for car 1's pictures, the stripe colour.
struct Paint {
    Rgba body;
    Rgba stripe;
};
/// Paints 1..4 of cars 1..5.
inline constexpr std::array<std::array<Paint, 4>, 5> kPaints{{
    {{{Hex(0xc8140e), Hex(0xf4f4f4)},
      {Hex(0x161719), Hex(0xe8b020)},
      {Hex(0xf07810), Hex(0x141414)},
      {Hex(0xeeeeea), Hex(0x1c4fb8)}}},
    {{{Hex(0x1f3a2c), {}}, {Hex(0xa9adb3), {}}, {Hex(0x141518), {}}, {Hex(0xe9e3d2), {}}}},
    {{{Hex(0x5c6b34), {}}, {Hex(0xc9a86a), {}}, {Hex(0xb01c1c), {}}, {Hex(0x4f9bd8), {}}}},
    {{{Hex(0x1a55b8), {}}, {Hex(0xe8620f), {}}, {Hex(0xf2f2f0), {}}, {Hex(0x55595e), {}}}},
    {{{Hex(0xa8905e), {}}, {Hex(0x4b5a33), {}}, {Hex(0x17181a), {}}, {Hex(0xf0c419), {}}}},
}};

/// Tyres 1..4: rubber colour and sidewall letter band.
struct Tyre {
    Rgba rubber;
    Rgba band;
};
inline constexpr std::array<Tyre, 4> kTyres{{
    {Hex(0x1a1a1c), Hex(0x1a1a1c)},  // plain black
    {Hex(0x18181a), Hex(0xf0f0f0)},  // white letters
    {Hex(0x3a2c20), Hex(0x3a2c20)},  // mud brown
    {Hex(0x1a1a1c), Hex(0xe03020)},  // red band
}};

}  // namespace artgen
