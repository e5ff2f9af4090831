#pragma once
// KzWheel: the wheel's drivetrain block (1 input, 0 outputs).
//
// It holds the wheel's spin as angular momentum L, evaluates the tire from the slip between the
// tire surface and the ground, and resolves drive, brake and tire torques into the wheel's net
// torque and the tire force the vehicle applies to its body. Vectors are in the contact frame,
// x sideways and y forward (m/s, N). The vehicle writes load, V, Fext, Tbrake and Treact before
// each step and reads w, F and Tr after it.

#include "vehicle/sim/KzComponent.h"
#include "vehicle/sim/KzTireFriction.h"

#include <memory>

namespace vehicle {

class KzWheel : public KzComponent {
public:
    KzWheel();

    std::shared_ptr<KzTireFriction>
        tireFriction;      ///< Tire model; a default one until the vehicle sets the car's shared one
    float radius = 0.3f;   ///< Wheel radius (m), > 0; copied from the wheel collider
    float mass = 20.0f;    ///< Wheel mass (kg), > 0; copied from the wheel collider
    float I = 0.0f;        ///< Inertia (kg·m²), from RecalculateConstants
    float invI = 0.0f;     ///< 1 / I (1/(kg·m²))
    float load = 0.0f;     ///< Tire load (N), ≥ 0; 0 in the air
    engine::Vector2 V;     ///< Contact-point velocity over the ground (m/s)
    engine::Vector2 Fext;  ///< Force that would stop the contact point sliding (N)
    float Tbrake = 0.0f;   ///< Brake torque request (N·m); its magnitude is used
    float Treact = 0.0f;   ///< Reaction torque passed upstream (N·m)
    float L = 0.0f;        ///< Angular momentum (N·m·s), the state variable
    engine::Vector2 P;     ///< Tire impulse accumulated over the step (N·s)
    float w = 0.0f;        ///< Angular velocity (rad/s) = L · invI
    float T = 0.0f;        ///< Net torque of the current evaluation (N·m)
    engine::Vector2 F;     ///< Tire force of the current evaluation; after the step, the step's average (N)
    float Tr = 0.0f;       ///< Reaction torque of the evaluation; after the step, the step's average (N·m)

    float inertia() const { return I; }
    float angularVelocity() const { return w; }
    float driveTorque() const { return m_inTd; }
    float brakeTorque() const { return m_inTb; }
    float forwardSlip() const { return m_forwardSlip; }
    bool isAdherent() const { return m_isAdherent; }

    /// I = max(0.5 · mass · radius², 0.1); invI = 1 / I.
    void RecalculateConstants();
    /// w = L · invI.
    void RecalculateVars();

    /// Moves Tsum toward Tmax by how much of it the constraint's own torque t makes up; leaves it
    /// alone when Tmax ≠ 0 and Tsum already lies on the safe side of Tmax.
    static void SolveSymmetricConstraint(float& Tsum, float t, float Tmax);

    void GetState(State& S, const KzSolverTime& t) override;
    void SetSubstepState(const State& S, const KzSolverTime& t) override;
    void ComputeStateUpstream(const KzSolverTime& t) override;
    void EvaluateTorqueDownstream(const KzSolverTime& t) override;
    void GetSubstepDerivative(Derivative& D, const KzSolverTime& t) override;
    void SetState(const State& S, const KzSolverTime& t) override;

protected:
    void Initialize() override;

private:
    float LongitudinalTorque(float Td, float Tb, float Troll) const;
    float LateralLimit();

    float m_forwardSlip = 0.0f;              ///< w · radius − V.y (m/s)
    engine::Vector2 m_tireForce;             ///< Tire force from the friction curve at the current slip (N)
    float m_Ty = 0.0f;                       ///< Torque of the longitudinal tire force on the wheel (N·m)
    bool m_isAdherent = false;               ///< The slip is inside the adherent region
    engine::Vector2 m_adherentSlip;          ///< Slip at the adherent limit (m/s)
    engine::Vector2 m_adherentForce;         ///< Force at the adherent limit (N)
    float m_inTd = 0.0f;                     ///< Drive torque received (N·m)
    float m_inTb = 0.0f;                     ///< Brake torque applied, absolute (N·m)
    KzTireFriction::ContactPatch m_contact;  ///< Scratch contact given to the tire model
};

}  // namespace vehicle
