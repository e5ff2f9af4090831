#pragma once
// SteeringWheel: the stand-alone touch steering wheel. The player turns it like a real wheel
// (see WheelMath); released, it returns to the centre at wheelFreeSpeed degrees per frame.
// GetInput() is the steering value −1 … 1.

#include "engine/core/Component.h"
#include "engine/math/Vector2.h"

namespace engine {
class CanvasGroup;
class EventTrigger;
class Image;
class Transform;
}  // namespace engine

namespace game {

class SteeringWheel : public engine::Component {
public:
    engine::Image* steeringWheel = nullptr;        ///< (scene) The wheel picture
    float maxAngle = 500.0f;                       ///< Largest wheel angle either way (degrees)
    float wheelFreeSpeed = 10.0f;                  ///< Return speed of a released wheel (degrees per frame)
    float centerDeadZoneRadius = 5.0f;             ///< Touches this close to the centre do not turn it (screen units)
    float defaultAlpha = 0.5f;                     ///< Opacity when released
    float activeAlpha = 1.0f;                      ///< Opacity when held
    bool Interactable = true;                      ///< The wheel reacts to touches
    engine::Transform* wheelRect = nullptr;        ///< Rotated to show the angle
    engine::CanvasGroup* canvasGroup = nullptr;    ///< Fader of the wheel
    float wheelAngle = 0.0f;                       ///< Current angle (degrees), positive turns right
    float wheelTempAngle = 0.0f;                   ///< Touch direction at the last frame (degrees)
    float wheelNewAngle = 0.0f;                    ///< Touch direction at this frame (degrees)
    bool isHold = false;                           ///< A touch holds the wheel
    engine::Vector2 wheelCenter;                   ///< Wheel centre (screen units)
    engine::Vector2 touchPos;                      ///< Last touch position (screen units)
    engine::EventTrigger* eventTrigger = nullptr;  ///< Pointer hook of the wheel
    engine::Image* wheel1 = nullptr;               ///< (scene) Wheel of layout 1
    engine::Image* wheel2 = nullptr;               ///< (scene) Wheel of layout 2
    float SteeringDefaultSpeed = 50.0f;            ///< Return speed taken at start (degrees per frame)

    float GetInput() const { return wheelAngle / maxAngle; }
    /// "Control" 1 or 2 selects wheel1 or wheel2; 3 or 4 disables the component.
    void CheckControl();

    void Start() override;
    void Update() override;
    const engine::FieldTable& Fields() const override;
};

}  // namespace game
