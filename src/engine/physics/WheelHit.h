#pragma once
#include "engine/math/Vector3.h"

namespace engine {

class Collider;

/// Ground contact of a WheelCollider, from its last physics step.
struct WheelHit {
    Vector3 point;                 ///< Contact point on the ground, world, m
    Vector3 normal;                ///< Ground normal, unit, world
    Vector3 forwardDir;            ///< Wheel heading after steerAngle, projected on the contact plane, unit
    Vector3 sidewaysDir;           ///< Cross(normal, forwardDir): to the wheel's right along the ground, unit
    float force = 0.0f;            ///< Suspension force pushing the body up, N, ≥ 0
    float forwardSlip = 0.0f;      ///< Always 0: the wheel makes no tyre force of its own
    float sidewaysSlip = 0.0f;     ///< Always 0
    Collider* collider = nullptr;  ///< The ground collider touched
};

}  // namespace engine
