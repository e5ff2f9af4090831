#pragma once
// KzCGearset: a selectable ratio between two shafts (1 input, 1 output). Each physics step it
// clamps gearInput to the ratios it has and couples the shafts through the selected one.

#include "vehicle/sim/KzComponent.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vehicle {

class KzCGearset : public KzComponent {
public:
    struct Settings {
        std::vector<float> ratios{1.0f, 2.0f};  ///< Selectable ratios, input / output speed, ≠ 0
    };

    KzCGearset();

    int32_t gearInput = 0;               ///< Selected index into ratios; clamped and written back each step
    std::shared_ptr<Settings> settings;  ///< Ratios

    float ratio() const { return m_ratio; }

    bool CheckConnections() override;
    void PreStep(const KzSolverTime& t) override;
    void ComputeStateUpstream(const KzSolverTime& t) override;
    void EvaluateTorqueDownstream(const KzSolverTime& t) override;

protected:
    void Initialize() override;

private:
    Connection* m_input = nullptr;
    Connection* m_output = nullptr;
    float m_ratio = 1.0f;
    float m_invRatio = 1.0f;
};

}  // namespace vehicle
