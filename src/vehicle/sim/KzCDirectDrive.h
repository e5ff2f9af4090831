#pragma once
// KzCDirectDrive: a motor without a rotating mass of its own (0 inputs, 1 output). It drives its
// output with motorInput × maxMotorTorque, limited so that the output never passes ±maxRpm within
// a sub-step.

#include "vehicle/sim/KzComponent.h"

namespace vehicle {

class KzCDirectDrive : public KzComponent {
public:
    KzCDirectDrive();

    float motorInput = 0.0f;        ///< Motor command; scales maxMotorTorque, not clamped
    float maxMotorTorque = 100.0f;  ///< Torque at motorInput 1 (N·m)
    float maxRpm = 500.0f;          ///< Output speed limit, either direction (rpm)

    bool CheckConnections() override;
    void EvaluateTorqueDownstream(const KzSolverTime& t) override;

    float damping = 0.95f;  ///< Share of the output's reaction torque counted by the speed limit

protected:
    void Initialize() override;

private:
    Connection* m_output = nullptr;
};

}  // namespace vehicle
