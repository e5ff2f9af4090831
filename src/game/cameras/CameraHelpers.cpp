/*
 * Three components that write their own transform: one every frame after the updates, one once at
 * start, one eased in every Update.
 */
#include "game/cameras/CameraHelpers.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/math/Quaternion.h"

namespace game {

void CameraFixTo::LateUpdate() {
    if (!target) return;
    transform().SetPositionAndRotation(target->position(), target->rotation());
}

void CameraPositionFix::Start() {
    if (!cameraPosition) return;
    // Takes the position alone; the object keeps its own rotation.
    transform().SetPositionAndRotation(cameraPosition->transform().position(), transform().rotation());
}

void camRotate::Update() {
    const float x = engine::Input::GetAxis("Vertical") * tiltAngle;
    const float z = engine::Input::GetAxis("Horizontal") * tiltAngle;
    // The wanted yaw is 0, so the object also eases toward world heading 0.
    const engine::Quaternion wanted = engine::Quaternion::Euler(x, 0.0f, z);
    transform().SetRotation(
        engine::Quaternion::Slerp(transform().rotation(), wanted, engine::Time::deltaTime() * smooth));
}

}  // namespace game
