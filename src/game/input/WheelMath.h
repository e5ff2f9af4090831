#pragma once
// The touch steering wheel's maths, shared by the level controller's wheel and the stand-alone
// SteeringWheel component. Screen units, degrees; a positive wheel angle turns right.
//
// A held wheel follows the direction of the touch around the centre: the unsigned angle between
// the screen's up direction and the touch grows from 0 at the top to 180 at the bottom, and its
// change turns the wheel clockwise on the right half and anticlockwise on the left half, so one
// full clockwise circle of the touch turns the wheel by +360. A released wheel returns to the
// centre by a fixed step per frame.

#include "engine/math/Vector2.h"

namespace engine {
class CanvasGroup;
class EventTrigger;
class GameObject;
class Transform;
}  // namespace engine

namespace game {

struct WheelMath {
    /// Unsigned angle (0 … 180 degrees) between the screen's up direction and `v`; 0 for a zero v.
    static float AngleFromUp(engine::Vector2 v);

    /// One frame of a held wheel. Touches within `deadZone` of the centre leave the angle as it
    /// is, but the stored direction `tempAngle` follows the touch either way.
    static void Hold(float& wheelAngle, float& tempAngle, float& newAngle, engine::Vector2 touchPos,
                     engine::Vector2 center, float deadZone, float maxAngle);

    /// One frame of a released wheel; returns true when the wheel has just snapped back to 0
    /// (the frame's remaining steps are skipped then).
    static bool Release(float& wheelAngle, float freeSpeed);

    /// The wheel picture's parts: the transform that is turned to show the angle, its fader and
    /// its centre on the screen.
    struct Widget {
        engine::Transform* rect = nullptr;
        engine::CanvasGroup* group = nullptr;
        engine::Vector2 center;
    };
    /// Finds (or adds) the wheel object's fader and sets it to `alpha`; the centre is where the
    /// object stands now.
    static Widget Attach(engine::GameObject& wheel, float alpha);

    /// Hooks the wheel object's pointer events (its EventTrigger, added when missing): a press
    /// takes hold of the wheel and notes the touch and its direction from `center`, a drag moves
    /// the touch, the end of a drag lets go. The references must outlive the wheel object's hook.
    static engine::EventTrigger* Listen(engine::GameObject& wheel, bool& isHold, engine::Vector2& touchPos,
                                        float& tempAngle, const engine::Vector2& center);
};

}  // namespace game
