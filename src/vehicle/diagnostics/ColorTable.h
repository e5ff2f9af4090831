#pragma once
// ColorTable: the named colours of the diagnostics displays, one place for the palette of the
// telemetry table, its debug lines and the force cones. Entries are looked up by enum (fast, in
// the drawing code) or by name (scene files, tools).
//
//   engine::Color c = vehicle::ColorTable::Get(vehicle::ColorTable::Entry::Amber);

#include "engine/math/Color.h"

#include <array>
#include <optional>
#include <string_view>

namespace vehicle {

class ColorTable {
public:
    enum class Entry {
        White,        ///< Plain text, the centre-of-mass mark
        Gray,         ///< Secondary text
        Amber,        ///< Contact points, warnings
        Green,        ///< Contact normals
        Blue,         ///< Light blue: forward directions, the load cone
        Red,          ///< Sideways directions, errors
        AccentGreen,  ///< Tyre forces
        Cyan,         ///< Slip velocities
        SolidRed,     ///< Lateral tyre force cone
        SolidGreen,   ///< Combined tyre force cone
        SolidBlue,    ///< Longitudinal tyre force cone
        PanelBack,    ///< Background of an overlay box (opaque: nothing behind shows through its text)
        PanelBorder,  ///< Border of an overlay box
        Count
    };
    static constexpr std::size_t kCount = static_cast<std::size_t>(Entry::Count);

    static engine::Color Get(Entry entry);
    /// The name of an entry as scene files write it ("accentGreen"); "" for Count.
    static std::string_view Name(Entry entry);
    /// The entry of a name (exact, as Name gives it); nullopt when unknown.
    static std::optional<Entry> Find(std::string_view name);
    /// A colour as 0xAABBGGRR for draw lists.
    static unsigned Packed(Entry entry) { return Get(entry).ToRGBA32(); }
};

}  // namespace vehicle
