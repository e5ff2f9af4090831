#include "vehicle/sim/KzCGear.h"

namespace vehicle {

KzCGear::KzCGear() { Initialize(); }

void KzCGear::Initialize() {
    SetInputs(1);
    SetOutputs(1);
}

bool KzCGear::CheckConnections() {
    m_input = InputAt(0);
    m_output = OutputAt(0);
    return m_input && m_output;
}

void KzCGear::ComputeStateUpstream(const KzSolverTime&) {
    if (!m_input || !m_output) return;
    // A zero ratio cannot be reflected; the input then sees nothing below it.
    const float x = ratio != 0.0f ? 1.0f / ratio : 0.0f;
    m_input->L = x * m_output->L;
    m_input->I = x * x * m_output->I;
    m_input->Tr = x * m_output->Tr;
}

void KzCGear::EvaluateTorqueDownstream(const KzSolverTime&) {
    if (!m_input || !m_output) return;
    m_output->outTd = m_input->outTd * ratio;
}

}  // namespace vehicle
