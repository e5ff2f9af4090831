/*
 * Moves a content rectangle inside a viewport by changing its anchored position. GetBounds puts
 * both rectangles into the viewport's space, and dragging, gliding and SetNormalizedPosition go
 * through MoveContent, which applies the limits and raises onValueChanged. Drag events also build
 * up a velocity, which Update spends once the drag has ended. The move MoveContent returns can be
 * shorter than asked, and callers use that to notice an end.
 */
#include "engine/ui/ScrollRect.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

struct ScrollRect::Bounds {
    Rect view;     // the viewport's rectangle in its own space
    Rect content;  // the content's rectangle in the viewport's space
    UiAffine viewToScreen;
};

// Callers must not use the bounds when this returns false, as they may be filled only in part.
bool ScrollRect::GetBounds(Bounds& b) const {
    const Transform* view = viewport ? viewport.get() : &transform();
    const Transform* c = content.get();
    if (c == nullptr || c->parent() != view) return false;  // the content must be the viewport's child
    if (!UiLayout::Locate(*view, UiSystem::ScreenSize(), b.view, b.viewToScreen)) return false;
    Rect own;
    Vector2 pivot;
    UiLayout::ChildRect(b.view, std::as_const(*c).rect(), own, pivot);
    const Vector3 s = c->localScale();
    // Scales the rectangle about its pivot, so own.x and own.y count as offsets from it.
    b.content = Rect(pivot.x + own.x * s.x, pivot.y + own.y * s.y, own.width * s.x, own.height * s.y);
    return true;
}

Vector2 ScrollRect::MoveContent(Vector2 delta) {
    Bounds b;
    if (!GetBounds(b)) return Vector2::zero();
    if (!horizontal) delta.x = 0.0f;
    if (!vertical) delta.y = 0.0f;
    // Where the content may go: it covers the viewport along an axis where it is larger, and keeps
    // its left (top) edge at the viewport's where it is smaller.
    auto hold = [](float min, float size, float viewMin, float viewSize, bool topAligned) {
        // For a viewport from 0 to 100 and content 300 long, min stays between -200 and 0: at -200
        // the far edges meet, at 0 the near ones.
        if (size >= viewSize) return std::clamp(min, viewMin + viewSize - size, viewMin);
        return topAligned ? viewMin + viewSize - size : viewMin;
    };
    const float x =
        horizontal ? hold(b.content.x + delta.x, b.content.width, b.view.x, b.view.width, false) : b.content.x;
    const float y =
        vertical ? hold(b.content.y + delta.y, b.content.height, b.view.y, b.view.height, true) : b.content.y;
    const Vector2 move(x - b.content.x, y - b.content.y);
    if (move.x != 0.0f || move.y != 0.0f) {
        content.get()->rect().anchoredPosition += move;
        // Raised after the position has changed, so that normalizedPosition measures the new
        // place.
        onValueChanged.Invoke(normalizedPosition());
    }
    return move;
}

Vector2 ScrollRect::normalizedPosition() const {
    Bounds b;
    if (!GetBounds(b)) return Vector2::zero();
    // The span is the distance the content can travel. Content 300 wide in a 100 wide view has
    // 200, so a left edge at -50 gives 0.25; an axis with nothing to scroll reports 0.
    const float spanX = b.content.width - b.view.width, spanY = b.content.height - b.view.height;
    return Vector2(spanX > 0.0f ? std::clamp((b.view.x - b.content.x) / spanX, 0.0f, 1.0f) : 0.0f,
                   spanY > 0.0f ? std::clamp((b.view.y - b.content.y) / spanY, 0.0f, 1.0f) : 0.0f);
}

void ScrollRect::SetNormalizedPosition(Vector2 p) {
    Bounds b;
    if (!GetBounds(b)) return;
    // Reverses normalizedPosition: 0.25 of a span of 200 puts the content's edge 50 before the
    // viewport's. MoveContent still ignores an axis that is switched off.
    const Vector2 target(b.view.x - std::clamp(p.x, 0.0f, 1.0f) * std::max(0.0f, b.content.width - b.view.width),
                         b.view.y - std::clamp(p.y, 0.0f, 1.0f) * std::max(0.0f, b.content.height - b.view.height));
    MoveContent(Vector2(target.x - b.content.x, target.y - b.content.y));
}

void ScrollRect::Update() {
    const float dt = Time::unscaledDeltaTime();
    if (m_dragging || !inertia || dt <= 0.0f) return;
    // The decay only nears zero, so a glide slower than one unit per second is ended here.
    if (m_velocity.sqrMagnitude() < 1.0f) {
        m_velocity = Vector2::zero();
        return;
    }
    const Vector2 want = m_velocity * dt;
    const Vector2 moved = MoveContent(want);
    if (std::fabs(moved.x - want.x) > 1e-4f) m_velocity.x = 0.0f;  // hit an end
    if (std::fabs(moved.y - want.y) > 1e-4f) m_velocity.y = 0.0f;
    // Raising the rate to dt makes the slowdown independent of the frame rate: at 0.135, two
    // half-second steps of about 0.367 leave the same speed as one full second.
    m_velocity *= std::pow(std::clamp(decelerationRate, 0.0f, 1.0f), dt);
}

bool ScrollRect::Handles(PointerEventType type) const {
    return type == PointerEventType::PointerDown || type == PointerEventType::BeginDrag ||
           type == PointerEventType::Drag || type == PointerEventType::EndDrag;
}

void ScrollRect::OnPointerEvent(PointerEventType type, PointerEventData& data) {
    switch (type) {
        case PointerEventType::PointerDown:
            StopMovement();  // a touch catches a gliding list
            break;
        case PointerEventType::BeginDrag:
            m_dragging = true;
            StopMovement();
            break;
        case PointerEventType::Drag: {
            Bounds b;
            UiAffine toView;
            if (!GetBounds(b) || !b.viewToScreen.Invert(toView)) break;
            // The delta is a direction, so it is converted without the transform's translation.
            const Vector2 moved = MoveContent(toView.ApplyVector(data.delta));
            // The glide speed follows the drag, smoothed over a few frames.
            const float dt = std::max(Time::unscaledDeltaTime(), 1e-4f);
            // At 60 frames per second the newest speed weighs about a sixth. It uses the move
            // really made, so pulling against an end lets the glide speed die away.
            m_velocity = Vector2::Lerp(m_velocity, moved / dt, std::min(1.0f, dt * 10.0f));
            break;
        }
        // The velocity is kept, and Update takes over from here if inertia is on.
        case PointerEventType::EndDrag: m_dragging = false; break;
        default: break;
    }
}

}  // namespace engine
