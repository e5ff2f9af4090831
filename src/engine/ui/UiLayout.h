#pragma once
// Layout of UI trees: from the rectangle data in each Transform (anchors, pivot, anchored
// position, size delta) to rectangles and screen maps, the way an overlay canvas does it.
//
// A child's rectangle spans, in its parent's rectangle, from
//   lerp(parent, anchorMin) + anchoredPosition − sizeDelta × pivot
// to
//   lerp(parent, anchorMax) + anchoredPosition + sizeDelta × (1 − pivot),
// and its pivot sits at rectMin + pivot × size. The element's own space has its origin at the
// pivot (y up, canvas units); local rotation about z and local scale apply around the pivot.
// The layout writes each element's local position (its pivot in the parent's space); when game
// code moves an element through its Transform, the anchored position takes the move over.

#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/ui/UiAffine.h"

#include <vector>

namespace engine {

class Canvas;
class Transform;
struct RectData;

/// One laid-out element of this frame, in draw order.
struct UiNode {
    Transform* transform = nullptr;
    Canvas* canvas = nullptr;
    UiAffine toScreen;           ///< Element space → screen pixels (y up)
    Rect rect;                   ///< The element's rectangle in its own space
    float alpha = 1.0f;          ///< Product of the canvas groups above and on it
    bool interactable = true;    ///< No canvas group above or on it forbids interaction
    bool blocksRaycasts = true;  ///< No canvas group above or on it lets pointers through
    bool clipped = false;        ///< A RectMask2D above clips it to `clip`
    Rect clip;                   ///< Screen rectangle (pixels, y up) it is clipped to
};

class UiLayout {
public:
    /// The rectangle of a child in its own space and its pivot in the parent's space.
    static void ChildRect(const Rect& parentRect, const RectData& data, Rect& rect, Vector2& pivotInParent);
    /// The element's local map (pivot translation, rotation about z, scale) in its parent's space.
    static UiAffine LocalMap(const Transform& t, Vector2 pivotInParent);
    /// Lays out every enabled canvas for `screen` (pixels), writes the Transforms (canvas: screen
    /// centre and scale; children: pivot position in the parent's space) and fills `nodes` in draw
    /// order: canvases by sorting order, then depth first in sibling order. Inactive objects and
    /// everything below them are left out.
    static void Build(Vector2 screen, std::vector<UiNode>& nodes);
    /// The rectangle and screen map of one element now, walking up to its canvas. False when `t`
    /// is not below an enabled canvas.
    static bool Locate(const Transform& t, Vector2 screen, Rect& rect, UiAffine& toScreen);
};

}  // namespace engine
