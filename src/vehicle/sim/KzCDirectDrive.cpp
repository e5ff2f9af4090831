/*
 * Drives one output with a commanded torque, capped by the speed the output would reach at the end
 * of the sub-step.
 */
#include "vehicle/sim/KzCDirectDrive.h"

#include "engine/math/Mathf.h"

namespace vehicle {

KzCDirectDrive::KzCDirectDrive() { Initialize(); }

void KzCDirectDrive::Initialize() {
    SetInputs(0);
    SetOutputs(1);
}

bool KzCDirectDrive::CheckConnections() {
    m_output = OutputAt(0);
    return m_output != nullptr;
}

void KzCDirectDrive::EvaluateTorqueDownstream(const KzSolverTime& t) {
    if (!m_output) return;
    const float dt = t.deltaTime;
    const float Lmax = m_output->I * engine::Mathf::Abs(maxRpm) * RpmToW;
    const float b = m_output->Tr * damping;
    // Solves L + dt * (T + b) = ±Lmax for T; an output already past Lmax with no reaction torque
    // makes hi negative, so the motor slows it.
    const float lo = (-Lmax - m_output->L) / dt - b;
    const float hi = (Lmax - m_output->L) / dt - b;
    m_output->outTd = engine::Mathf::Clamp(motorInput * maxMotorTorque, lo, hi);
}

}  // namespace vehicle
