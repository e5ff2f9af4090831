/*
 * Joins two output shafts to one input in two passes that meet in the connections.
 * ComputeStateUpstream folds the outputs' momentum, inertia and reaction torque into one
 * equivalent shaft at the input; EvaluateTorqueDownstream splits the input's outTd and shifts a
 * locking torque c between the sides. CheckConnections has to run first, since both passes do
 * nothing while the cached connections are null.
 */
#include "vehicle/sim/KzCDifferential.h"

#include "engine/math/Mathf.h"

namespace vehicle {

KzCDifferential::KzCDifferential() : settings(std::make_shared<Settings>()) { Initialize(); }

void KzCDifferential::Initialize() {
    SetInputs(1);
    SetOutputs(2);
}

bool KzCDifferential::CheckConnections() {
    m_input = InputAt(0);
    m_output1 = OutputAt(0);
    m_output2 = OutputAt(1);
    return m_input && m_output1 && m_output2;
}

float KzCDifferential::ComputeLockingTorque(float T1, float T2, float dt) const {
    // Both outputs end the sub-step at one speed when, with c added to side 1 and taken from 2,
    //   (L1 + dt·(T1 + c + k·Tr1)) / I1 = (L2 + dt·(T2 − c + k·Tr2)) / I2,
    // that is c·dt·(I1 + I2) = I1·(L2 + dt·(T2 + k·Tr2)) − I2·(L1 + dt·(T1 + k·Tr1)).
    const Connection& a = *m_output1;
    const Connection& b = *m_output2;
    // With both inertias 1, L of 10 and 6, dt 0.01, equal torques and no reactions, c is (6 - 10)
    // / 0.02 = -200: side 1 loses 2, side 2 gains 2, and both end at 8.
    return (a.I * (b.L + dt * (T2 + b.Tr * damping)) - b.I * (a.L + dt * (T1 + a.Tr * damping))) / (dt * (a.I + b.I));
}

void KzCDifferential::ComputeStateUpstream(const KzSolverTime&) {
    if (!m_input || !m_output1 || !m_output2) return;
    const Connection& a = *m_output1;
    const Connection& b = *m_output2;
    const float G = settings->gearRatio;
    const float invG = 1.0f / G;
    const float halfI = (a.I + b.I) * 0.5f;
    m_input->I = (a.I + b.I) / (G * G);
    m_input->L = invG * halfI * (a.L / a.I + b.L / b.I);
    m_input->Tr = invG * halfI * (a.Tr / a.I + b.Tr / b.I);
}

void KzCDifferential::EvaluateTorqueDownstream(const KzSolverTime& t) {
    if (!m_input || !m_output1 || !m_output2) return;
    const Settings& s = *settings;
    const float Tin = m_input->outTd * s.gearRatio;
    const float half = Tin * 0.5f;
    const bool power = Tin >= 0.0f;

    float c = 0.0f;
    switch (s.type) {
        case Type::Open: break;
        case Type::Locked: c = ComputeLockingTorque(half, half, t.deltaTime); break;
        case Type::Viscous: {
            const float lt = ComputeLockingTorque(half, half, t.deltaTime);
            // The stiffness is the share per whole step (KzComponent::SubstepShare).
            const float stiffness = SubstepShare(power ? s.powerStiffness : s.coastStiffness, t);
            // Preload raises only the limit; the clamp still stops at lt, so a preload of 50 with
            // lt 30 transfers 30.
            const float m = engine::Mathf::Max(engine::Mathf::Abs(stiffness * lt), s.preload);
            c = engine::Mathf::Clamp(lt, -m, m);
            break;
        }
        case Type::ClutchPack: {
            const float lt = ComputeLockingTorque(half, half, t.deltaTime);
            const float angle = (power ? s.powerAngle : s.coastAngle) * engine::Mathf::Deg2Rad;
            // At 45 degrees, friction 0.4 and Tin 1000 the limit is about 283; at 80 degrees about
            // 69.
            const float m = engine::Mathf::Max(
                engine::Mathf::Cos(angle) * s.clutchPackFriction * engine::Mathf::Abs(Tin), s.clutchPreload);
            c = engine::Mathf::Clamp(lt, -m, m);
            break;
        }
        case Type::TorqueBias: {
            const float lt = ComputeLockingTorque(half, half, t.deltaTime);
            const float R = power ? s.powerRatio : s.coastRatio;
            // With half 300 and R 5 the second cap is 200, which leaves 500 and 100, a ratio of 5;
            // equal reaction torques allow no transfer.
            const float m = engine::Mathf::Min(engine::Mathf::Abs(m_output1->Tr - m_output2->Tr),
                                               engine::Mathf::Abs(half * (R - 1.0f) / (R + 1.0f)));
            c = engine::Mathf::Clamp(lt, -m, m);
            break;
        }
        default: break;
    }

    m_output1->outTd = half + c;
    m_output2->outTd = half - c;
}

}  // namespace vehicle
