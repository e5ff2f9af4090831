#include "vehicle/diagnostics/ColorTable.h"

namespace vehicle {

namespace {

struct Named {
    std::string_view name;
    engine::Color color;
};

// Bright enough to read over sky, grass and asphalt; the solid entries are fully saturated for
// the cones, the others a little softened for lines and text.
constexpr std::array<Named, ColorTable::kCount> kTable{{
    {"white", {1.00f, 1.00f, 1.00f, 1.0f}},
    {"gray", {0.70f, 0.72f, 0.75f, 1.0f}},
    {"amber", {1.00f, 0.75f, 0.10f, 1.0f}},
    {"green", {0.35f, 0.95f, 0.35f, 1.0f}},
    {"blue", {0.40f, 0.60f, 1.00f, 1.0f}},
    {"red", {1.00f, 0.35f, 0.30f, 1.0f}},
    {"accentGreen", {0.65f, 1.00f, 0.20f, 1.0f}},
    {"cyan", {0.20f, 0.95f, 1.00f, 1.0f}},
    {"solidRed", {1.00f, 0.00f, 0.00f, 1.0f}},
    {"solidGreen", {0.00f, 1.00f, 0.00f, 1.0f}},
    {"solidBlue", {0.00f, 0.00f, 1.00f, 1.0f}},
    {"panelBack", {0.06f, 0.07f, 0.09f, 1.00f}},
    {"panelBorder", {0.85f, 0.88f, 0.92f, 0.55f}},
}};

}  // namespace

engine::Color ColorTable::Get(Entry entry) {
    const auto i = static_cast<std::size_t>(entry);
    return i < kCount ? kTable[i].color : engine::Color::magenta();
}

std::string_view ColorTable::Name(Entry entry) {
    const auto i = static_cast<std::size_t>(entry);
    return i < kCount ? kTable[i].name : std::string_view{};
}

std::optional<ColorTable::Entry> ColorTable::Find(std::string_view name) {
    for (std::size_t i = 0; i < kCount; ++i)
        if (kTable[i].name == name) return static_cast<Entry>(i);
    return std::nullopt;
}

}  // namespace vehicle
