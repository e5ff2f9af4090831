/*
 * Relays the wheel connection's state to the input and the input's torque to the wheel, so braking
 * reaches the wheel only as Tbrake and is not part of outTd.
 */
#include "vehicle/sim/KzCBrake.h"

#include "engine/math/Mathf.h"
#include "vehicle/sim/KzWheel.h"

namespace vehicle {

KzCBrake::KzCBrake() { Initialize(); }

void KzCBrake::Initialize() {
    SetInputs(1);
    SetOutputs(1);
}

bool KzCBrake::CheckConnections() {
    m_input = InputAt(0);
    m_output = OutputAt(0);
    // Any other block below makes the cast null, which fails the check.
    m_wheel = m_output ? dynamic_cast<KzWheel*>(m_output->input) : nullptr;
    return m_wheel != nullptr;
}

void KzCBrake::ComputeStateUpstream(const KzSolverTime&) {
    if (!m_input || !m_output) return;
    m_input->L = m_output->L;
    m_input->I = m_output->I;
    m_input->Tr = m_output->Tr;
}

void KzCBrake::EvaluateTorqueDownstream(const KzSolverTime&) {
    if (!m_output) return;
    // Without an input the wheel is still braked.
    m_output->outTd = m_input ? m_input->outTd : 0.0f;
    if (m_wheel) m_wheel->Tbrake = engine::Mathf::Clamp01(brakeInput) * maxBrakeTorque;
}

}  // namespace vehicle
