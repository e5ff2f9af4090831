#pragma once
// Axis-aligned rectangle: position (x, y) of its minimum corner, width and height.
#include "engine/math/Vector2.h"

namespace engine {

struct Rect {
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
    constexpr Rect(Vector2 position, Vector2 size) : x(position.x), y(position.y), width(size.x), height(size.y) {}

    static constexpr Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax) {
        return {xmin, ymin, xmax - xmin, ymax - ymin};
    }

    constexpr float xMin() const { return Mathf::Min(x, x + width); }
    constexpr float xMax() const { return Mathf::Max(x, x + width); }
    constexpr float yMin() const { return Mathf::Min(y, y + height); }
    constexpr float yMax() const { return Mathf::Max(y, y + height); }
    constexpr Vector2 position() const { return {x, y}; }
    constexpr Vector2 size() const { return {width, height}; }
    constexpr Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    constexpr Vector2 min() const { return {xMin(), yMin()}; }
    constexpr Vector2 max() const { return {xMax(), yMax()}; }

    /// Inside or on the minimum edges, outside on the maximum edges (so adjacent rects don't share points).
    constexpr bool Contains(Vector2 p) const { return p.x >= xMin() && p.x < xMax() && p.y >= yMin() && p.y < yMax(); }
    constexpr bool Overlaps(const Rect& o) const {
        return o.xMax() > xMin() && o.xMin() < xMax() && o.yMax() > yMin() && o.yMin() < yMax();
    }
    constexpr bool operator==(const Rect&) const = default;
};

}  // namespace engine
