#pragma once
// Stand-alone view cameras a scene can put on a camera object: a free-look camera steered by the
// mouse, an orbit camera around a target, two smooth look-at cameras, a camera fixed to a marker,
// and a field-of-view controller with its input. All run after the frame's updates; a damping d
// moves a fraction d × frame time of the remaining way each frame; angles are in degrees.

#include "engine/core/Component.h"
#include "engine/input/KeyCode.h"
#include "engine/math/Math.h"

namespace engine {
class Camera;
class ComponentRegistry;
class MeshRenderer;
class Rigidbody;
class Transform;
}  // namespace engine

namespace game {

/// The angle clamp of the free and orbit cameras: `a` brought into min … max by whole turns;
/// an angle outside the range ends at the nearer limit (measured around the circle).
float ClampViewAngle(float a, float min, float max);

/// Copies the placement of a marker after each frame.
class CamFixTo : public engine::Component {
public:
    engine::Transform* Pos = nullptr;

    void LateUpdate() override;
    const engine::FieldTable& Fields() const override;
};

/// Mouse look (heading and pitch within limits), wheel zoom and key movement.
class CamFreeView : public engine::Component {
public:
    float sensitivityH = 5, sensitivityV = 5, dampingH = 4, dampingV = 4;
    float moveSpeed = 2, moveDamping = 5;
    float minV = -30, maxV = 50, minH = -180, maxH = 180;
    float minFov = 10, maxFov = 60, fovSensitivity = 20, fovDamping = 4;
    float m_rotH = 0, m_rotV = 0;  ///< wanted heading and pitch
    engine::Vector3 m_Pos{};       ///< wanted local position
    float m_fov = 60, m_savedFov = 60;
    engine::Camera* m_Camera = nullptr;

    void SetLocalEulerAngles(const engine::Vector3& angles);

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
    const engine::FieldTable& Fields() const override;
};

/// Orbits a target: the mouse turns it, the wheel sets the distance.
class CamMouseOrbit : public engine::Component {
public:
    engine::Transform* target = nullptr;
    float distance = 10, xSpeed = 5, ySpeed = 2.5f, distSpeed = 10;
    float yMinLimit = -20, yMaxLimit = 80, distMinLimit = 5, distMaxLimit = 50;
    float orbitDamping = 4, distDamping = 4;
    bool keyForEnable = false;  ///< The mouse turns it only while one of the two keys is held
    engine::KeyCode enableKeyCode = engine::KeyCode::None, enableKeyCodeAlt = engine::KeyCode::None;
    float x = 0, y = 0;  ///< wanted heading and pitch
    float dist = 10;     ///< current distance

    void Start() override;
    void LateUpdate() override;
    const engine::FieldTable& Fields() const override;
};

/// Stays where it is put (keys move it) and turns smoothly to look at a target.
class CamSmoothLookAt : public engine::Component {
public:
    engine::Transform* target = nullptr;
    float damping = 6;
    float minFov = 10, maxFov = 60, fovSensitivity = 20, fovDamping = 4;
    float moveSpeed = 2, moveDamping = 5;
    engine::Vector3 m_Pos{};
    float m_fov = 60, m_savedFov = 60;
    engine::Camera* m_Camera = nullptr;
    engine::Rigidbody* m_rb = nullptr;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
    const engine::FieldTable& Fields() const override;
};

/// Sits at a marker (offset up and back) and turns smoothly to look at a target.
class CamSmoothLookAtFromPos : public engine::Component {
public:
    engine::Transform* pos = nullptr;
    engine::Transform* target = nullptr;
    float damping = 6, positionZ = -10, positionY = 2;
    engine::Rigidbody* m_rb = nullptr;

    void OnEnable() override;
    void LateUpdate() override;
    const engine::FieldTable& Fields() const override;
};

/// Drives the camera's field of view: a set angle, or the angle that frames the target.
class FieldOfViewController : public engine::Component {
public:
    enum class Mode { Free = 0, AdjustToTarget = 1, AdjustSizeToTargetDistance = 2 };
    engine::Transform* target = nullptr;
    float fieldOfView = 60;
    Mode mode = Mode::Free;
    float targetSize = 1, targetSizeOffset = 0;
    bool damped = true;
    float damping = 4;
    bool clampedFov = false;
    float minFov = 10, maxFov = 75;
    bool clampedSize = false;
    float minSize = 0.1f, maxSize = 2;
    engine::Camera* m_cam = nullptr;
    engine::Transform* m_trans = nullptr;
    float m_currentFov = 60;
    bool m_firstRun = true;
    engine::Transform* m_cachedTarget = nullptr;
    engine::MeshRenderer* m_targetRenderer = nullptr;

    void ResetFieldOfView(float angle);
    float GetFovAngleBySize(float size, float distance) const;

    void OnEnable() override;
    void LateUpdate() override;
    const engine::FieldTable& Fields() const override;
    const engine::OperationTable& Operations() const override;
};

/// Feeds the wheel (or OnScroll messages) to the field-of-view controller on the same object.
class FieldOfViewInput : public engine::Component {
public:
    enum class InputSource { StandardInput = 0, Messages = 1 };
    enum class MoveParameter { Angle = 0, Size = 1, SizeProportional = 2 };
    InputSource source = InputSource::StandardInput;
    std::string axisName = "Mouse ScrollWheel";
    MoveParameter parameter = MoveParameter::Angle;
    float angleSensitivity = 8, sizeSensitivity = 0.5f, angleDefault = 50, sizeDefault = 1;
    FieldOfViewController* m_fov = nullptr;

    void Move(float delta);
    void ResetDefaults();
    void ProcessStandardInput();
    void OnScroll(float delta);

    void OnEnable() override;
    void LateUpdate() override;
    const engine::FieldTable& Fields() const override;
    const engine::OperationTable& Operations() const override;
};

void RegisterViewCameras(engine::ComponentRegistry& r);

}  // namespace game
