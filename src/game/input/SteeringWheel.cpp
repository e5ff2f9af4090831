/*
 * Runs a touch steering wheel: Start binds to the chosen picture, and Update then turns the angle
 * by touch or lets it return, and rotates the picture to match. The angle arithmetic is in
 * WheelMath.
 */
#include "game/input/SteeringWheel.h"

#include "engine/core/GameObject.h"
#include "engine/store/PlayerPrefs.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "game/input/WheelMath.h"
#include "game/progress/ProgressKeys.h"

namespace game {

// Start binds to whatever steeringWheel holds at that moment, so a choice made here must come
// before it. Other stored values change nothing.
void SteeringWheel::CheckControl() {
    const int control = engine::PlayerPrefs::GetInt(ProgressKeys::Control);
    if (control == 1)
        steeringWheel = wheel1;
    else if (control == 2)
        steeringWheel = wheel2;
    else if (control == 3 || control == 4)
        enabled = false;
}

void SteeringWheel::Start() {
    wheelFreeSpeed = SteeringDefaultSpeed;
    if (!steeringWheel) return;
    engine::GameObject& go = steeringWheel->gameObject();
    const WheelMath::Widget widget = WheelMath::Attach(go, defaultAlpha);
    wheelRect = widget.rect;
    canvasGroup = widget.group;
    wheelCenter = widget.center;
    eventTrigger = WheelMath::Listen(go, isHold, touchPos, wheelTempAngle, wheelCenter);
}

void SteeringWheel::Update() {
    if (isHold && Interactable) {
        if (canvasGroup) canvasGroup->alpha = activeAlpha;
        WheelMath::Hold(wheelAngle, wheelTempAngle, wheelNewAngle, touchPos, wheelCenter, centerDeadZoneRadius,
                        maxAngle);
    } else {
        if (canvasGroup) canvasGroup->alpha = defaultAlpha;
        // A true result ends the frame here, without rotating the picture.
        if (WheelMath::Release(wheelAngle, wheelFreeSpeed)) return;
    }
    // Negated because a positive angle means right, while a positive z rotation turns
    // counterclockwise.
    if (wheelRect) wheelRect->SetLocalEulerAngles(engine::Vector3(0.0f, 0.0f, -wheelAngle));
}

}  // namespace game
