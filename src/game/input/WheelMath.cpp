/*
 * Turns pointer events into a steering angle while keeping no state of its own. The handlers
 * hooked up by Listen write the caller's touch point and reference direction, which Hold reads and
 * advances frame by frame; Release then winds the same angle down.
 */
#include "game/input/WheelMath.h"

#include "engine/core/GameObject.h"
#include "engine/math/Mathf.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventTrigger.h"

#include <cmath>

namespace game {

using engine::Mathf;
using engine::Vector2;

float WheelMath::AngleFromUp(Vector2 v) {
    const float len = std::sqrt(v.x * v.x + v.y * v.y);
    if (len < 1e-15f) return 0.0f;
    // Rounding can push the ratio just past 1, where acos gives NaN, hence the clamp.
    return std::acos(Mathf::Clamp(v.y / len, -1.0f, 1.0f)) * Mathf::Rad2Deg;
}

void WheelMath::Hold(float& wheelAngle, float& tempAngle, float& newAngle, Vector2 touchPos, Vector2 center,
                     float deadZone, float maxAngle) {
    const Vector2 d = touchPos - center;
    newAngle = AngleFromUp(d);
    if (std::sqrt(d.x * d.x + d.y * d.y) > deadZone) {
        const float change = newAngle - tempAngle;
        // Clockwise motion lowers the unsigned angle on the left half, so the sign flips there: 30
        // to 40 on the right and 100 to 90 on the left both add 10.
        wheelAngle += touchPos.x > center.x ? change : -change;
    }
    wheelAngle = Mathf::Clamp(wheelAngle, -maxAngle, maxAngle);
    // Updated inside the dead zone too, so leaving it adds one frame's change rather than a jump.
    tempAngle = newAngle;
}

bool WheelMath::Release(float& wheelAngle, float freeSpeed) {
    if (Mathf::Approximately(0.0f, wheelAngle)) return false;
    // With a step of 5, an angle of 8 becomes 3 and returns false; the next call snaps to 0 and
    // returns true.
    if (Mathf::Abs(freeSpeed) > Mathf::Abs(wheelAngle)) {
        wheelAngle = 0.0f;
        return true;
    }
    wheelAngle = Mathf::MoveTowards(wheelAngle, 0.0f, freeSpeed);
    return false;
}

WheelMath::Widget WheelMath::Attach(engine::GameObject& wheel, float alpha) {
    Widget w;
    w.rect = &wheel.transform();
    w.group = wheel.GetComponent<engine::CanvasGroup>();
    if (!w.group) w.group = wheel.AddComponent<engine::CanvasGroup>();
    const engine::Vector3 p = w.rect->position();
    w.center = Vector2(p.x, p.y);
    w.group->alpha = alpha;
    return w;
}

engine::EventTrigger* WheelMath::Listen(engine::GameObject& wheel, bool& isHold, Vector2& touchPos, float& tempAngle,
                                        const Vector2& center) {
    using engine::PointerEventData;
    using engine::PointerEventType;
    auto* trigger = wheel.GetComponent<engine::EventTrigger>();
    if (!trigger) trigger = wheel.AddComponent<engine::EventTrigger>();
    trigger->Add(PointerEventType::PointerDown, [&isHold, &touchPos, &tempAngle, &center](PointerEventData& e) {
        e.Use();
        isHold = true;
        touchPos = e.position;
        // Restarts the reference at the press, so the first Hold does not measure from the
        // previous touch.
        tempAngle = AngleFromUp(e.position - center);
    });
    trigger->Add(PointerEventType::Drag, [&touchPos](PointerEventData& e) {
        e.Use();
        touchPos = e.position;
    });
    trigger->Add(PointerEventType::EndDrag, [&isHold](PointerEventData&) { isHold = false; });
    return trigger;
}

}  // namespace game
