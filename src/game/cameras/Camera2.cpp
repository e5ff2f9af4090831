/*
 * Keeps Camera2 at its target after each frame's updates; Camera3 only reports a missing target at
 * start.
 */
#include "game/cameras/Camera2.h"

#include "engine/core/Debug.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"

namespace game {

using engine::Vector3;

void Camera2::Start() {
    if (!target) engine::Debug::LogError("Camera target is null!");
}

void Camera2::LateUpdate() {
    if (!target) return;
    transform().SetPosition(target->position() + Vector3(0.0f, CameraHeight, CameraDistance));
    // The target's pitch, e.x, gives way to CameraAngle, so slopes do not tilt the view up or
    // down.
    const Vector3 e = target->eulerAngles();
    transform().SetRotation(engine::Quaternion::Euler(CameraAngle, e.y, e.z));
}

void Camera3::Start() {
    if (!target) engine::Debug::LogError("Camera target is null!");
}

}  // namespace game
