#pragma once
// Small camera helpers: CameraFixTo copies a target's pose after each frame's updates;
// CameraPositionFix moves its object to another object's position at start; camRotate tilts
// its object with the steering and pedal axes.

#include "engine/core/Component.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace game {

class CameraFixTo : public engine::Component {
public:
    engine::Transform* target = nullptr;  ///< Whose pose to copy

    void LateUpdate() override;
    const engine::FieldTable& Fields() const override;
};

class CameraPositionFix : public engine::Component {
public:
    engine::GameObject* cameraPosition = nullptr;  ///< (scene) Where to move at start

    void Start() override;
    const engine::FieldTable& Fields() const override;
};

class camRotate : public engine::Component {
public:
    float smooth = 2.0f;      ///< Easing rate (1/s)
    float tiltAngle = 30.0f;  ///< Tilt at full axis (degrees)

    void Update() override;
    const engine::FieldTable& Fields() const override;
};

}  // namespace game
