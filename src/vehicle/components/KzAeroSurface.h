#pragma once
// KzAeroSurface: quadratic air drag and speed-dependent downforce on the car it is placed on.
//
// Each physics step, with v the rigid body's velocity and P this component's world position, it
// adds drag −dragCoefficient · v · |v| and downforce −downforceCoefficient · |v|² along its own down
// axis, both at P. The rigid body is the one on this object or its nearest ancestor; without one
// the component reports the set-up error once and does nothing.

#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

namespace engine {
class Rigidbody;
}

namespace vehicle {

class KzAeroSurface : public engine::Component {
public:
    /// Fields by name for scene files and scripted play (see engine/core/FieldTable.h).
    const engine::FieldTable& Fields() const override;
    float dragCoefficient = 1.0f;       ///< Drag force per (m/s)² (kg/m), ≥ 0
    float downforceCoefficient = 1.0f;  ///< Downforce per (m/s)² (kg/m), ≥ 0

    void OnEnable() override;
    void FixedUpdate() override;

    /// The drag and downforce for a velocity and this surface's up axis (N), as the step applies them.
    static engine::Vector3 DragForce(const engine::Vector3& velocity, float dragCoefficient);
    static engine::Vector3 Downforce(const engine::Vector3& velocity, const engine::Vector3& up,
                                     float downforceCoefficient);

private:
    engine::Rigidbody* m_rb = nullptr;  ///< Rigid body of this object or its nearest ancestor
};

}  // namespace vehicle
