#pragma once
// KzCInertialDrive: a motor with a rotating cylinder of its own, coupled to its output through a
// clutch (0 inputs, 1 output). The cylinder's angular momentum L is the block's state; friction
// grows with speed and the motor stops pushing above maxRpm.

#include "vehicle/sim/KzComponent.h"

namespace vehicle {

class KzCInertialDrive : public KzComponent {
public:
    KzCInertialDrive();

    float motorInput = 0.0f;        ///< Motor command; scales maxMotorTorque
    float maxMotorTorque = 100.0f;  ///< Torque at motorInput 1 (N·m)
    float clutchInput = 0.0f;       ///< Clutch pedal, 0..1; 1 = open
    float mass = 25.0f;             ///< Cylinder mass (kg), > 0
    float radius = 0.05f;           ///< Cylinder radius (m), > 0
    float length = 0.4f;            ///< Cylinder length (m), ≥ 0
    float u1 = 10.0f;               ///< Constant friction, per unit of inertia (1/s²)
    float u2 = 0.0f;                ///< Friction proportional to ω (N·m·s)
    float u3 = 0.03f;               ///< Square root of the quadratic friction coefficient
    float maxRpm = 500.0f;          ///< Speed above which the motor gives no torque (rpm)
    float damping = 0.95f;          ///< Share of the output's reaction torque in the coupling

    float L = 0.0f;  ///< Angular momentum of the cylinder (N·m·s), the state
    float I = 1.0f;  ///< Inertia of the cylinder (kg·m²), from ComputeInertia
    float T = 0.0f;  ///< Net torque on the cylinder, dL/dt (N·m)

    float rpm() const { return L / I * WToRpm; }
    /// Inertia of a cylinder about its cross axis: mass / 12 · (3 · radius² + length²).
    float ComputeInertia() const;

    bool CheckConnections() override;
    void GetState(State& S, const KzSolverTime& t) override;
    void SetSubstepState(const State& S, const KzSolverTime& t) override;
    void EvaluateTorqueDownstream(const KzSolverTime& t) override;
    void GetSubstepDerivative(Derivative& D, const KzSolverTime& t) override;
    void SetState(const State& S, const KzSolverTime& t) override;

protected:
    void Initialize() override;

private:
    Connection* m_output = nullptr;
};

}  // namespace vehicle
