#pragma once
// KzCDifferentialGeneric: a ratio-free differential with an adjustable torque split (1 input,
// 2 outputs). torqueGeometry sends that share of the input torque to output 2; stiffness moves
// that share of the speed-equalising transfer from output 2 to output 1.

#include "vehicle/sim/KzComponent.h"

namespace vehicle {

class KzCDifferentialGeneric : public KzComponent {
public:
    KzCDifferentialGeneric();

    float torqueGeometry = 0.5f;  ///< Share of the input torque sent to output 2, 0..1
    float stiffness = 0.2f;       ///< Share of the speed-equalising transfer applied, 0..1
    float damping = 1.0f;         ///< Share of the reaction torques in the transfer

    bool CheckConnections() override;
    void ComputeStateUpstream(const KzSolverTime& t) override;
    void EvaluateTorqueDownstream(const KzSolverTime& t) override;

protected:
    void Initialize() override;

private:
    Connection* m_input = nullptr;
    Connection* m_output1 = nullptr;
    Connection* m_output2 = nullptr;
};

}  // namespace vehicle
