#pragma once
// KzCGear: a fixed ratio between two shafts (1 input, 1 output), input speed = ratio × output
// speed. It has no state of its own.

#include "vehicle/sim/KzComponent.h"

namespace vehicle {

class KzCGear : public KzComponent {
public:
    KzCGear();

    float ratio = 1.0f;  ///< Input speed / output speed, ≠ 0 (0 disconnects the shafts)

    bool CheckConnections() override;
    void ComputeStateUpstream(const KzSolverTime& t) override;
    void EvaluateTorqueDownstream(const KzSolverTime& t) override;

protected:
    void Initialize() override;

private:
    Connection* m_input = nullptr;
    Connection* m_output = nullptr;
};

}  // namespace vehicle
