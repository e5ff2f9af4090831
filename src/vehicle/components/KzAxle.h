#pragma once
// KzAxle: one axle of a KzVehicleController — its two wheel colliders, brake circuit and how it
// steers.

#include "vehicle/sim/KzBrakes.h"
#include "vehicle/sim/KzSteering.h"

namespace vehicle {

class KzWheelCollider;

struct KzAxle {
    KzWheelCollider* leftWheel = nullptr;                                        ///< Left wheel collider
    KzWheelCollider* rightWheel = nullptr;                                       ///< Right wheel collider
    KzBrakes::BrakeCircuit brakeCircuit = KzBrakes::BrakeCircuit::Neutral;       ///< Brake circuit of both wheels
    KzSteering::SteeringMode steeringMode = KzSteering::SteeringMode::Disabled;  ///< How the axle steers
    float steeringRatio = 1.0f;  ///< Steering ratio for mode Ratio; negative steers the other way
};

}  // namespace vehicle
