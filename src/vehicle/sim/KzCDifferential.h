#pragma once
// KzCDifferential: divides the torque of its input between two outputs (1 input, 2 outputs).
//
// The input turns at gearRatio × the mean output speed. Each output receives half the input torque
// times the ratio; the locking model then moves a torque c from one output to the other, at most
// the transfer that would make both outputs turn at the same speed at the end of the sub-step.

#include "vehicle/sim/KzComponent.h"

#include <cstdint>
#include <memory>

namespace vehicle {

class KzCDifferential : public KzComponent {
public:
    enum class Type : int32_t { Open = 0, Locked = 1, Viscous = 2, ClutchPack = 3, TorqueBias = 4 };

    /// Differential settings; layouts share one object between several differentials.
    struct Settings {
        Type type = Type::Viscous;        ///< Locking model
        float gearRatio = 3.7f;           ///< Final drive: input speed / mean output speed, ≠ 0
        float preload = 0.0f;             ///< Viscous: least locking torque (N·m), ≥ 0
        float powerStiffness = 0.2f;      ///< Viscous: share of the full lock torque per physics step under drive, 0..1
        float coastStiffness = 0.2f;      ///< Viscous: share per physics step under coast, 0..1
        float clutchPreload = 50.0f;      ///< ClutchPack: least locking torque (N·m), ≥ 0
        float clutchPackFriction = 0.4f;  ///< ClutchPack: friction coefficient, ≥ 0
        float powerAngle = 45.0f;         ///< ClutchPack: ramp angle under drive (degrees), 0..90
        float coastAngle = 80.0f;         ///< ClutchPack: ramp angle under coast (degrees), 0..90
        float torquePreload = 0.0f;       ///< Stored only; no model reads it (N·m)
        float powerRatio = 5.0f;          ///< TorqueBias: largest ratio of the output torques under drive, ≥ 1
        float coastRatio = 5.0f;          ///< TorqueBias: the same under coast, ≥ 1
    };

    KzCDifferential();

    std::shared_ptr<Settings> settings;  ///< Settings (own default until a layout replaces it)
    float damping = 1.0f;                ///< Share of the reaction torques in the locking transfer

    /// The transfer that, added to output 1 and taken from output 2 while they receive T1 and T2,
    /// makes both turn at the same speed at the end of a sub-step of length dt.
    float ComputeLockingTorque(float T1, float T2, float dt) const;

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
