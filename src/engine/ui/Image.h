#pragma once
// A picture (or a plain colour) filling its element's rectangle, optionally only partly (fill).

#include "engine/ui/Graphic.h"

#include <memory>

namespace engine {

class Sprite;

class Image final : public Graphic {
public:
    /// Fields by name for scene files and scripted play (see engine/core/FieldTable.h).
    const FieldTable& Fields() const override;
    enum class Type { Simple, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };

    std::shared_ptr<Sprite> sprite;  ///< Picture shown; null draws the plain colour
    Type type = Type::Simple;        ///< Filled shows only fillAmount of the picture
    FillMethod fillMethod = FillMethod::Horizontal;
    float fillAmount = 1.0f;  ///< Part shown when Filled, 0 … 1 (clamped)
    /// Where the fill starts: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top;
    /// Radial360 0 bottom, 1 right, 2 top, 3 left.
    int fillOrigin = 0;
    bool fillClockwise = true;    ///< Direction of a radial fill
    bool preserveAspect = false;  ///< Fit the picture inside the rectangle without stretching

protected:
    void DrawContent(UiDrawList& list, const UiNode& node, Vector2 offset, Color c) override;
};

}  // namespace engine
