#pragma once
// Base of everything the UI draws (Image, Text). A graphic draws its content into its element's
// rectangle, after the copies its Shadow and Outline effects ask for, and is what pointers hit.

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"

namespace engine {

class UiDrawList;
struct UiNode;

class Graphic : public Component {
public:
    /// Fields by name for scene files and scripted play (see engine/core/FieldTable.h).
    const FieldTable& Fields() const override;
    Color color = Color::white();  ///< Tint, 0 … 1 per channel; alpha multiplies with canvas groups
    bool raycastTarget = true;     ///< Pointers can hit this graphic

    /// Draws the effects and then the content for the element's layout of this frame.
    void Draw(UiDrawList& list, const UiNode& node);
    /// True when `screenPoint` (pixels, y up) lies inside the element's rectangle of `node`.
    static bool Contains(const UiNode& node, Vector2 screenPoint);

    /// A colour that widgets (a button's tint) multiply into `color` when drawing.
    Color tint = Color::white();

protected:
    /// Draws the content shifted by `offset` (element space) in colour `c` (already tinted and faded).
    virtual void DrawContent(UiDrawList& list, const UiNode& node, Vector2 offset, Color c) = 0;
};

}  // namespace engine
