/*
 * Splits torque by a set geometry and applies a partial lock. Upstream, each output's state is
 * weighted by its share to form the input's state; downstream, part of the equalising torque moves
 * between the outputs, whose sum stays the input torque.
 */
#include "vehicle/sim/KzCDifferentialGeneric.h"

#include "engine/math/Mathf.h"

namespace vehicle {

KzCDifferentialGeneric::KzCDifferentialGeneric() { Initialize(); }

void KzCDifferentialGeneric::Initialize() {
    SetInputs(1);
    SetOutputs(2);
}

bool KzCDifferentialGeneric::CheckConnections() {
    m_input = InputAt(0);
    m_output1 = OutputAt(0);
    m_output2 = OutputAt(1);
    return m_input && m_output1 && m_output2;
}

void KzCDifferentialGeneric::ComputeStateUpstream(const KzSolverTime&) {
    if (!m_input || !m_output1 || !m_output2) return;
    const Connection& a = *m_output1;
    const Connection& b = *m_output2;
    const float g = torqueGeometry;
    const float s = stiffness;
    // A torqueGeometry of 0.25 gives weights 1 and 0.5, an even split 1 and 1; their sum never
    // falls below 1, so d does not divide by zero.
    const float w1 = engine::Mathf::Clamp01((1.0f - g) * 2.0f);
    const float w2 = engine::Mathf::Clamp01(g * 2.0f);
    const float Iin = w1 * a.I + w2 * b.I;
    const float d = Iin / (w1 + w2);
    m_input->I = Iin;
    m_input->L = d * (w1 * (a.L / a.I) + w2 * (b.L / b.I));
    // Stiffness raises each reaction weight from w1 or w2 at 0 to 1 at full stiffness.
    m_input->Tr = d * ((s + w1 * (1.0f - s)) * a.Tr / a.I + (s + w2 * (1.0f - s)) * b.Tr / b.I);
}

void KzCDifferentialGeneric::EvaluateTorqueDownstream(const KzSolverTime& t) {
    if (!m_input || !m_output1 || !m_output2) return;
    const Connection& a = *m_output1;
    const Connection& b = *m_output2;
    const float dt = t.deltaTime;
    const float T = m_input->outTd;
    const float T1 = T * (1.0f - torqueGeometry);
    const float T2 = T * torqueGeometry;
    const float lock =
        (a.I * (b.L + dt * (T2 + b.Tr * damping)) - b.I * (a.L + dt * (T1 + a.Tr * damping))) / (dt * (a.I + b.I));
    const float c = stiffness * lock;
    m_output1->outTd = T1 + c;
    m_output2->outTd = T2 - c;
}

}  // namespace vehicle
