/*
 * Keeps a number between two limits, shows it by moving the anchors of a fill and a handle, and
 * turns pointer positions back into a number. Changes of the value go through Set, which clamps,
 * rounds, stores, updates the visuals and then notifies. A press or drag runs from OnPointerEvent
 * through SetFromPointer and SetNormalizedValue to Set. direction, fillRect and handleRect are
 * plain fields, so changing one shows at the next Set.
 */
#include "engine/ui/Slider.h"

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

namespace engine {

float Slider::normalizedValue() const {
    // Equal limits would divide by zero. Reversed limits still work: min 10, max 0 and value 7
    // give -3 / -10 = 0.3.
    if (m_max == m_min) return 0.0f;
    return std::clamp((m_value - m_min) / (m_max - m_min), 0.0f, 1.0f);
}

void Slider::SetMinValue(float v) {
    m_min = v;
    Set(m_value, true);
}

void Slider::SetMaxValue(float v) {
    m_max = v;
    Set(m_value, true);
}

void Slider::SetWholeNumbers(bool whole) {
    m_wholeNumbers = whole;
    Set(m_value, true);
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }
void Slider::SetNormalizedValue(float t) { SetValue(m_min + (m_max - m_min) * std::clamp(t, 0.0f, 1.0f)); }

void Slider::Set(float v, bool notify) {
    // std::clamp needs lo <= hi, and the limits can be crossed while they are set one after the
    // other.
    const float lo = std::min(m_min, m_max), hi = std::max(m_min, m_max);
    float next = std::isfinite(v) ? std::clamp(v, lo, hi) : lo;
    if (m_wholeNumbers) next = std::round(next);
    const bool changed = next != m_value;
    m_value = next;
    // Runs even for an unchanged value, because a moved limit shifts its position. Storing and
    // drawing come before Invoke, so a listener that reads value() gets the new one.
    UpdateVisuals();
    if (changed && notify) onValueChanged.Invoke(m_value);
}

void Slider::Awake() { Set(m_value, false); }

bool Slider::IsInteractable() const { return interactable && CanvasGroup::InteractableAt(transform()); }

void Slider::UpdateVisuals() {
    const float t = normalizedValue();
    const bool horizontal = direction == Direction::LeftToRight || direction == Direction::RightToLeft;
    const bool reversed = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    const int axis = horizontal ? 0 : 1;
    if (Transform* fill = fillRect.get()) {
        RectData& d = fill->rect();
        d.anchorMin = Vector2::zero();
        d.anchorMax = Vector2::one();
        // At t = 0.25 a reversed fill spans 0.75 to 1, a normal one 0 to 0.25; the other axis
        // stays fully stretched.
        if (reversed)
            d.anchorMin[axis] = 1.0f - t;
        else
            d.anchorMax[axis] = t;
    }
    if (Transform* handle = handleRect.get()) {
        RectData& d = handle->rect();
        d.anchorMin = Vector2::zero();
        d.anchorMax = Vector2::one();
        d.anchorMin[axis] = d.anchorMax[axis] = reversed ? 1.0f - t : t;
    }
}

void Slider::SetFromPointer(const PointerEventData& data) {
    // The track is the handle's (or the fill's) parent: the area the value spans.
    const Transform* track = &transform();
    if (Transform* h = handleRect.get(); h != nullptr && h->parent() != nullptr)
        track = h->parent();
    else if (Transform* f = fillRect.get(); f != nullptr && f->parent() != nullptr)
        track = f->parent();
    Rect rect;
    UiAffine toScreen, toLocal;
    if (!UiLayout::Locate(*track, UiSystem::ScreenSize(), rect, toScreen) || !toScreen.Invert(toLocal)) return;
    const Vector2 p = toLocal.Apply(data.position);
    const bool horizontal = direction == Direction::LeftToRight || direction == Direction::RightToLeft;
    const float extent = horizontal ? rect.width : rect.height;
    if (extent <= 0.0f) return;
    // With xMin -50 and width 200, p.x = 0 gives 0.25, or 0.75 after the flip for RightToLeft.
    // Positions past the ends are clamped in SetNormalizedValue.
    float t = horizontal ? (p.x - rect.xMin()) / extent : (p.y - rect.yMin()) / extent;
    if (direction == Direction::RightToLeft || direction == Direction::TopToBottom) t = 1.0f - t;
    SetNormalizedValue(t);
}

bool Slider::Handles(PointerEventType type) const {
    return type == PointerEventType::PointerDown || type == PointerEventType::PointerUp ||
           type == PointerEventType::BeginDrag || type == PointerEventType::Drag || type == PointerEventType::EndDrag;
}

void Slider::OnPointerEvent(PointerEventType type, PointerEventData& data) {
    // Clearing the flag here keeps isDragging() from staying true when the slider is disabled in
    // mid-drag.
    if (!IsInteractable() || !isActiveAndEnabled()) {
        m_dragging = false;
        return;
    }
    switch (type) {
        case PointerEventType::PointerDown:
        case PointerEventType::Drag: SetFromPointer(data); break;
        case PointerEventType::BeginDrag:
            m_dragging = true;
            SetFromPointer(data);
            break;
        case PointerEventType::EndDrag: m_dragging = false; break;
        default: break;
    }
}

}  // namespace engine
