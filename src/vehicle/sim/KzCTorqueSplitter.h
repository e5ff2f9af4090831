#pragma once
// KzCTorqueSplitter: drives output 1 directly and output 2 through a coupling (1 input,
// 2 outputs).
//
// The coupling passes a share of the torque that would make both outputs turn together, at least
// the preload: stiffness 0 (and no preload) leaves output 2 free, stiffness 1 ties it rigidly. The
// stiffness is the share per physics step; a sub-step passes the share that closes the same part
// of the speed gap over the whole step (KzComponent::SubstepShare).

#include "vehicle/sim/KzComponent.h"

#include <memory>

namespace vehicle {

class KzCTorqueSplitter : public KzComponent {
public:
    struct Settings {
        float preload = 0.0f;  ///< Least coupling torque (N·m), ≥ 0
        float stiffness =
            1.0f;  ///< Share of the full lock torque passed to output 2 per physics step, 0 (free) .. 1 (rigid)
    };

    KzCTorqueSplitter();

    std::shared_ptr<Settings> settings;  ///< Settings (own default until a layout replaces it)
    float damping = 1.0f;                ///< Share of the reaction torques in the locking transfer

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
