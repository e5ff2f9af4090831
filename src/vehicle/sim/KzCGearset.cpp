/*
 * Divides what the output shaft reports by the selected ratio on the way up and multiplies the
 * drive torque by it on the way down. PreStep has to run first in a step, since both passes use
 * the ratio or reciprocal it caches.
 */
#include "vehicle/sim/KzCGearset.h"

#include "engine/math/Mathf.h"

namespace vehicle {

KzCGearset::KzCGearset() : settings(std::make_shared<Settings>()) { Initialize(); }

void KzCGearset::Initialize() {
    SetInputs(1);
    SetOutputs(1);
}

bool KzCGearset::CheckConnections() {
    m_input = InputAt(0);
    m_output = OutputAt(0);
    return m_input && m_output;
}

void KzCGearset::PreStep(const KzSolverTime&) {
    const std::vector<float>& ratios = settings->ratios;
    if (ratios.empty()) {
        gearInput = 0;
        m_ratio = 1.0f;
    } else {
        gearInput = engine::Mathf::Clamp(gearInput, 0, static_cast<int32_t>(ratios.size()) - 1);
        m_ratio = ratios[static_cast<size_t>(gearInput)];
    }
    // A zero ratio cannot be reflected; the input then sees nothing below it.
    m_invRatio = m_ratio != 0.0f ? 1.0f / m_ratio : 0.0f;
}

void KzCGearset::ComputeStateUpstream(const KzSolverTime&) {
    if (!m_input || !m_output) return;
    m_input->L = m_invRatio * m_output->L;
    m_input->I = m_invRatio * m_invRatio * m_output->I;
    m_input->Tr = m_invRatio * m_output->Tr;
}

void KzCGearset::EvaluateTorqueDownstream(const KzSolverTime&) {
    if (!m_input || !m_output) return;
    m_output->outTd = m_input->outTd * m_ratio;
}

}  // namespace vehicle
