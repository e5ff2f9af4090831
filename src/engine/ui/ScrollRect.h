#pragma once
// A scroll view: dragging moves its content rectangle inside the viewport (the object's own
// rectangle unless set), kept within the content's bounds; after a release the content glides on
// and slows down (inertia). A button inside the content still clicks on a tap; a drag scrolls
// and cancels its press. Put a RectMask2D on the viewport to clip the content to it.

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Vector2.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class Transform;

class ScrollRect final : public Component, public PointerHandler {
public:
    /// Fields by name for scene files and scripted play (see engine/core/FieldTable.h).
    const FieldTable& Fields() const override;
    Ref<Transform> content;           ///< The moving rectangle (a child of the viewport)
    Ref<Transform> viewport;          ///< The visible area; the object itself when unset
    bool horizontal = true;           ///< Scrolls along x
    bool vertical = true;             ///< Scrolls along y
    bool inertia = true;              ///< Glide on after a release
    float decelerationRate = 0.135f;  ///< Fraction of the glide speed left after one second, 0 … 1
    UiEvent<Vector2> onValueChanged;  ///< Called with normalizedPosition when the content moved

    /// 0 … 1 per axis: x 0 = the content's left edge shown, 1 = its right edge; y 0 = bottom, 1 = top.
    Vector2 normalizedPosition() const;
    void SetNormalizedPosition(Vector2 p);
    /// Glide speed in canvas units per second.
    Vector2 velocity() const { return m_velocity; }
    void StopMovement() { m_velocity = Vector2::zero(); }
    bool isDragging() const { return m_dragging; }

    void Update() override;
    bool Handles(PointerEventType type) const override;
    void OnPointerEvent(PointerEventType type, PointerEventData& data) override;

private:
    struct Bounds;
    bool GetBounds(Bounds& b) const;
    /// Moves the content by `delta` (viewport units), held within bounds; returns the move made.
    Vector2 MoveContent(Vector2 delta);

    Vector2 m_velocity;
    bool m_dragging = false;
};

}  // namespace engine
