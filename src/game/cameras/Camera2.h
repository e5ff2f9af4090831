#pragma once
// Camera2: a camera at a fixed world offset from the target (the offset does not turn with the
// car), whose view turns with the target's heading and roll.

#include "engine/core/Component.h"

namespace engine {
class Transform;
}

namespace game {

class Camera2 : public engine::Component {
public:
    engine::Transform* target = nullptr;  ///< What to follow
    float CameraAngle = 0.0f;             ///< (scene) Pitch of the view (degrees)
    float CameraDistance = 0.0f;          ///< (scene) World z offset from the target (m)
    float CameraHeight = 9.15f;           ///< World height above the target (m)

    void Start() override;
    void LateUpdate() override;
    const engine::FieldTable& Fields() const override;
};

/// Camera3: the view of an on-car rig; it moves because its rig is a child of the car.
class Camera3 : public engine::Component {
public:
    engine::Transform* target = nullptr;  ///< The car

    void Start() override;
    const engine::FieldTable& Fields() const override;
};

}  // namespace game
