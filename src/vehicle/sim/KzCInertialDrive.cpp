/*
 * Integrates the angular momentum of a motor-driven cylinder and trades torque with the shaft
 * below it through a clutch. SetSubstepState supplies the trial momentum, the torque pass turns it
 * into the net torque T, and GetSubstepDerivative only hands T on, so it has to follow that pass.
 */
#include "vehicle/sim/KzCInertialDrive.h"

#include "engine/math/Mathf.h"

namespace vehicle {

KzCInertialDrive::KzCInertialDrive() { Initialize(); }

void KzCInertialDrive::Initialize() {
    SetInputs(0);
    SetOutputs(1);
}

bool KzCInertialDrive::CheckConnections() {
    m_output = OutputAt(0);
    return m_output != nullptr;
}

float KzCInertialDrive::ComputeInertia() const { return mass / 12.0f * (3.0f * radius * radius + length * length); }

void KzCInertialDrive::GetState(State& S, const KzSolverTime&) {
    I = ComputeInertia();
    S.L = L;
}

void KzCInertialDrive::SetSubstepState(const State& S, const KzSolverTime&) { L = S.L; }

void KzCInertialDrive::EvaluateTorqueDownstream(const KzSolverTime& t) {
    const float dt = t.deltaTime;
    const float absL = engine::Mathf::Abs(L);
    const float w = absL / I;
    const float Tm = absL > I * engine::Mathf::Abs(maxRpm) * RpmToW ? 0.0f : motorInput * maxMotorTorque;
    const float sign = L > 0.0f ? -1.0f : 1.0f;
    const float Tf = (I * u1 + w * (u2 + w * u3 * u3)) * sign;
    const float Te = Tm + Tf;

    float c = 0.0f;
    if (m_output) {
        // Torque that brings both sides to one speed by the end of dt. With I = 1 on both sides, L
        // = 4 here, 0 below, dt = 0.1 and no other torque, lock is (2 − 4) / 0.1 = −20: the
        // cylinder loses what the output gains.
        const float lock =
            (I * ((m_output->L + L + dt * (Te + m_output->Tr * damping)) / (m_output->I + I)) - L) / dt - Te;
        c = engine::Mathf::Clamp01(1.0f - clutchInput) * lock;
        m_output->outTd = -c;
    }
    T = Te + c;
}

void KzCInertialDrive::GetSubstepDerivative(Derivative& D, const KzSolverTime&) { D.T = T; }

void KzCInertialDrive::SetState(const State& S, const KzSolverTime&) { L = S.L; }

}  // namespace vehicle
