#include "vehicle/sim/KzCTorqueSplitter.h"

#include "engine/math/Mathf.h"

namespace vehicle {

KzCTorqueSplitter::KzCTorqueSplitter() : settings(std::make_shared<Settings>()) { Initialize(); }

void KzCTorqueSplitter::Initialize() {
    SetInputs(1);
    SetOutputs(2);
}

bool KzCTorqueSplitter::CheckConnections() {
    m_input = InputAt(0);
    m_output1 = OutputAt(0);
    m_output2 = OutputAt(1);
    return m_input && m_output1 && m_output2;
}

void KzCTorqueSplitter::ComputeStateUpstream(const KzSolverTime&) {
    if (!m_input || !m_output1 || !m_output2) return;
    const Settings& s = *settings;
    const float Tr2 = m_output2->Tr;
    const float m = engine::Mathf::Max(engine::Mathf::Abs(Tr2 * s.stiffness), s.preload);
    m_input->L = m_output1->L;
    m_input->I = m_output1->I;
    m_input->Tr = m_output1->Tr + engine::Mathf::Clamp(Tr2, -m, m);
}

void KzCTorqueSplitter::EvaluateTorqueDownstream(const KzSolverTime& t) {
    if (!m_input || !m_output1 || !m_output2) return;
    const Settings& s = *settings;
    const Connection& a = *m_output1;
    const Connection& b = *m_output2;
    const float dt = t.deltaTime;
    const float T = m_input->outTd;
    // Transfer that makes both outputs turn together, with T on output 1 and nothing on output 2.
    const float lt =
        (a.I * (b.L + dt * (b.Tr * damping)) - b.I * (a.L + dt * (T + a.Tr * damping))) / (dt * (a.I + b.I));
    // The share of lt passed per evaluation is stiffness per whole step (KzComponent::SubstepShare),
    // so the coupling is equally stiff at any number of sub-steps.
    const float m = engine::Mathf::Max(engine::Mathf::Abs(lt * SubstepShare(s.stiffness, t)), s.preload);
    const float c = engine::Mathf::Clamp(lt, -m, m);
    m_output1->outTd = T + c;
    m_output2->outTd = -c;
}

}  // namespace vehicle
