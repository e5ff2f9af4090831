#include "game/input/SteeringWheel.h"

#include "engine/core/GameObject.h"
#include "engine/store/PlayerPrefs.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"
#include "game/input/WheelMath.h"
#include "game/progress/ProgressKeys.h"

namespace game {

using engine::PointerEventData;
using engine::PointerEventType;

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
    wheelRect = &go.transform();
    canvasGroup = go.GetComponent<engine::CanvasGroup>();
    if (!canvasGroup) canvasGroup = go.AddComponent<engine::CanvasGroup>();
    const engine::Vector3 p = wheelRect->position();
    wheelCenter = engine::Vector2(p.x, p.y);
    canvasGroup->alpha = defaultAlpha;
    eventTrigger = go.GetComponent<engine::EventTrigger>();
    if (!eventTrigger) eventTrigger = go.AddComponent<engine::EventTrigger>();
    eventTrigger->Add(PointerEventType::PointerDown, [this](PointerEventData& e) {
        e.Use();
        isHold = true;
        touchPos = e.position;
        wheelTempAngle = WheelMath::AngleFromUp(e.position - wheelCenter);
    });
    eventTrigger->Add(PointerEventType::Drag, [this](PointerEventData& e) {
        e.Use();
        touchPos = e.position;
    });
    eventTrigger->Add(PointerEventType::EndDrag, [this](PointerEventData&) { isHold = false; });
}

void SteeringWheel::Update() {
    if (isHold && Interactable) {
        if (canvasGroup) canvasGroup->alpha = activeAlpha;
        WheelMath::Hold(wheelAngle, wheelTempAngle, wheelNewAngle, touchPos, wheelCenter, centerDeadZoneRadius,
                        maxAngle);
    } else {
        if (canvasGroup) canvasGroup->alpha = defaultAlpha;
        if (WheelMath::Release(wheelAngle, wheelFreeSpeed)) return;
    }
    if (wheelRect) wheelRect->SetLocalEulerAngles(engine::Vector3(0.0f, 0.0f, -wheelAngle));
}

}  // namespace game
