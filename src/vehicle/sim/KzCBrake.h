#pragma once
// KzCBrake: a brake placed directly above a wheel (1 input, 1 output). It passes state and torque
// through unchanged and sets the wheel's brake torque to brakeInput × maxBrakeTorque. The input
// may stay unconnected; the output must be a KzWheel.

#include "vehicle/sim/KzComponent.h"

namespace vehicle {

class KzWheel;

class KzCBrake : public KzComponent {
public:
    KzCBrake();

    float brakeInput = 0.0f;        ///< Brake pedal, 0..1
    float maxBrakeTorque = 500.0f;  ///< Brake torque at full pedal (N·m), ≥ 0

    bool CheckConnections() override;
    void ComputeStateUpstream(const KzSolverTime& t) override;
    void EvaluateTorqueDownstream(const KzSolverTime& t) override;

protected:
    void Initialize() override;

private:
    Connection* m_input = nullptr;
    Connection* m_output = nullptr;
    KzWheel* m_wheel = nullptr;  ///< The wheel below, found by CheckConnections
};

}  // namespace vehicle
