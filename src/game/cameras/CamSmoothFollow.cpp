/*
 * Works out a heading from the target's movement between frames, then places the camera behind it.
 * The first frame seeds the state from the target itself, and lastPos carries its position to the
 * next frame.
 */
#include "game/cameras/CamSmoothFollow.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"

namespace game {

using engine::Mathf;
using engine::Vector3;

void CamSmoothFollow::LateUpdate() {
    if (!target) return;
    const float dt = engine::Time::deltaTime();
    const Vector3 targetPos = target->position();
    if (firstTime) {
        lastPos = targetPos;
        wantedRotationAngle = target->eulerAngles().y;
        currentVelocity = target->forward();
        firstTime = false;
    }
    // A frame with dt 0 would divide by zero, so the heading then stays as it was.
    if (dt > 0.0f) {
        Vector3 v = (targetPos - lastPos) / dt;
        v.y = 0.0f;
        if (v.magnitude() > 1.0f) {
            currentVelocity = Vector3::Lerp(currentVelocity, v, velocityDamping * dt);
            // Measured from +z toward +x: a velocity of (5, 0, 0) gives 90 degrees.
            wantedRotationAngle = Mathf::Atan2(currentVelocity.x, currentVelocity.z) * Mathf::Rad2Deg;
        }
    }
    lastPos = targetPos;

    const float heading = Mathf::LerpAngle(transform().eulerAngles().y, wantedRotationAngle, rotationDamping * dt);
    const float camHeight = Mathf::Lerp(transform().position().y, targetPos.y + height, heightDamping * dt);
    Vector3 pos = targetPos - engine::Quaternion::Euler(0.0f, heading, 0.0f) * Vector3::forward() * distance;
    pos.y = camHeight;
    transform().SetPosition(pos);
    transform().LookAt(targetPos + Vector3::up() * (height * targetHeightRatio));
}

}  // namespace game
