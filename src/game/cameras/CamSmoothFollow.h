#pragma once
// CamSmoothFollow: the chase camera. After each frame's updates it swings behind the target's
// direction of travel (not its nose, so it turns round when the car reverses) and eases its
// heading and height toward the wanted ones, then looks at a point above the target. Below
// 1 m/s the wanted heading stays as it was.

#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

namespace engine {
class Transform;
}

namespace game {

class CamSmoothFollow : public engine::Component {
public:
    engine::Transform* target = nullptr;  ///< What to follow
    float distance = 10.0f;               ///< Behind the target (m)
    float height = 5.0f;                  ///< Above the target (m)
    float targetHeightRatio = 0.5f;       ///< Looks at height × this above the target
    float heightDamping = 2.0f;           ///< Height easing rate (1/s)
    float rotationDamping = 3.0f;         ///< Heading easing rate (1/s)
    float velocityDamping = 5.0f;         ///< Travel-direction easing rate (1/s)
    engine::Vector3 lastPos;              ///< Target position at the last frame
    engine::Vector3 currentVelocity;      ///< Eased travel velocity (m/s, horizontal)
    float wantedRotationAngle = 0.0f;     ///< Heading to swing to (degrees)
    bool firstTime = true;

    void LateUpdate() override;
    const engine::FieldTable& Fields() const override;
};

}  // namespace game
