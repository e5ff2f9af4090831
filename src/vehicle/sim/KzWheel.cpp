#include "vehicle/sim/KzWheel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vehicle {

namespace {

/// +1 for x ≥ 0, −1 below.
float Sign(float x) { return x >= 0.0f ? 1.0f : -1.0f; }

/// Clamp that tolerates min > max (min wins), as the torque limits below can cross.
float Clamp(float v, float lo, float hi) {
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}

/// (v − a) / (b − a) clamped to 0..1; 0 when a = b.
float InverseLerp(float a, float b, float v) {
    if (a == b) return 0.0f;
    return Clamp((v - a) / (b - a), 0.0f, 1.0f);
}

bool Approximately(float a, float b) {
    const float largest = std::max(std::fabs(a), std::fabs(b));
    return std::fabs(b - a) < std::max(1e-6f * largest, std::numeric_limits<float>::denorm_min() * 8.0f);
}

}  // namespace

KzWheel::KzWheel() {
    Initialize();
    RecalculateConstants();
}

void KzWheel::Initialize() {
    SetInputs(1);
    SetOutputs(0);
    tireFriction = std::make_shared<KzTireFriction>();
}

void KzWheel::RecalculateConstants() {
    I = std::max(0.5f * mass * radius * radius, 0.1f);
    invI = 1.0f / I;
}

void KzWheel::RecalculateVars() { w = L * invI; }

void KzWheel::GetState(State& S, const KzSolverTime&) {
    S.L = L;
    S.P = {0.0f, 0.0f};
    S.Lr = 0.0f;
}

void KzWheel::SetSubstepState(const State& S, const KzSolverTime&) {
    L = S.L;
    P = S.P;
    w = S.L * invI;
}

void KzWheel::ComputeStateUpstream(const KzSolverTime&) {
    // Tire force at the current slip, and its torque on the wheel.
    m_forwardSlip = w * radius - V.y;
    const engine::Vector2 s{V.x, m_forwardSlip};
    m_contact.load = load;
    m_contact.slip = s;
    m_tireForce = tireFriction->GetForce(m_contact);
    m_Ty = m_tireForce.y * radius;

    // Inside the adherent region: the force at the adherent limit along the current direction.
    m_isAdherent = tireFriction->IsAdherentSlip(m_contact);
    if (m_isAdherent) {
        m_adherentSlip.x = s.x;
        m_adherentSlip.y = tireFriction->GetAdherentSlipForward(m_contact);
        m_contact.slip = {s.x, m_adherentSlip.y * Sign(s.y)};
        m_adherentForce = tireFriction->GetAdherentForce(m_contact);
        if (std::fabs(m_Ty) < std::fabs(m_adherentForce.y * radius)) m_Ty = m_adherentForce.y * radius;
    } else {
        m_adherentSlip = {0.0f, 0.0f};
        m_adherentForce = {0.0f, 0.0f};
    }

    if (Connection* in = InputAt(0)) {
        in->L = L;
        in->I = I;
        in->Tr = Treact;
    }
}

// Tmax is the torque that would carry the wheel exactly to its target (standstill, or pure
// rolling) within the sub-step. A sum on the safe side of it (opposite sign, or no larger) cannot
// overshoot and stays. Otherwise the constraint's own torque t says who is to blame: when t makes
// up half of the sum or more, the overshoot is the constraint's doing and the sum is pulled all
// the way back to Tmax; a smaller share pulls it back proportionally (k = t / (Tsum / 2)), so a
// drive torque that overpowers a brake still spins the wheel.
void KzWheel::SolveSymmetricConstraint(float& Tsum, float t, float Tmax) {
    if (Tmax != 0.0f && (Sign(Tsum) != Sign(Tmax) || std::fabs(Tsum) <= std::fabs(Tmax))) return;
    const float k = InverseLerp(0.0f, Tsum * 0.5f, t);
    Tsum = Tsum + (Tmax - Tsum) * k;
}

void KzWheel::EvaluateTorqueDownstream(const KzSolverTime& time) {
    const float h = time.deltaTime;
    const float invH = h > 0.0f ? 1.0f / h : 0.0f;  // a zero-length step has no stopping torque

    // Drive and brake torques; the brake opposes the spin (a wheel at rest gets +Tb).
    const Connection* in = InputAt(0);
    const float Td = in ? in->outTd : 0.0f;
    m_inTd = Td;
    const float Tb = std::fabs(Tbrake);
    m_inTb = Tb;
    const float Tbs = Tb * Sign(-L);
    float Tsum = Tbs + (Td + m_Ty);

    // Neither the brake nor the tire may carry the wheel past standstill or past pure rolling
    // within h; the nearer of the two limits is resolved first.
    const float Tstop = -L * invH;
    // Troll = (V.y / radius − w) · I / h, written with the forward slip of this evaluation: at
    // pure rolling the two forms round differently, and a slip and a rolling torque of opposite
    // signs would make the limits below collapse onto the full adherent force (a rolling wheel
    // braking the car with all its grip for a sub-step).
    const float Troll = -m_forwardSlip / radius * I * invH;
    const float aStop = std::fabs(Tstop);
    const float aRoll = std::fabs(Troll);
    if (aStop < aRoll || Approximately(aStop, aRoll)) {
        SolveSymmetricConstraint(Tsum, Tbs, Tstop);
        SolveSymmetricConstraint(Tsum, m_Ty, Troll);
    } else {
        SolveSymmetricConstraint(Tsum, m_Ty, Troll);
        SolveSymmetricConstraint(Tsum, Tbs, Tstop);
    }
    T = Tsum;
    Tr = Tsum - Td;

    F.y = LongitudinalTorque(Td, Tb, Troll) / radius;
    const float limit = LateralLimit();
    F.x = Clamp(Fext.x, -std::fabs(limit), std::fabs(limit));
}

// The longitudinal force, as a torque at the contact. Fext.y · radius is what it would take to stop
// the contact sliding; the wheel can deliver the drive torque shifted by at most the brake torque
// toward it (q). Troll > 0 means the wheel turns slower than the road (braking, or a free wheel
// being spun up), Troll ≤ 0 faster (driving); in each case the force is limited by the tire's
// torque m_Ty (scaled by λ, which falls from 1 at zero slip to 0 at the adherent edge) and by the
// torque that brings the wheel to rolling, so the car is never pushed by more than the tire holds.
float KzWheel::LongitudinalTorque(float Td, float Tb, float Troll) const {
    // q: the torque the contact would need to stop sliding, as far as drive and brake allow it.
    const float q = Td + Clamp(Fext.y * radius - Td, -Tb, Tb);
    // λ: 1 at zero slip, falling to 0 at the adherent limit (1 − |slip| / adherent slip).
    const float lambda =
        m_adherentSlip.y == 0.0f ? 0.0f : InverseLerp(m_adherentSlip.y * Sign(m_forwardSlip), 0.0f, m_forwardSlip);

    if (Troll > 0.0f) {
        const float m = std::min(m_Ty, Troll);
        if (q > 0.0f) {
            const float r = q > m_Ty * lambda ? m_Ty * lambda : q;
            return r - m;
        }
        return Clamp(q, -m_Ty, -m);
    }
    const float M = std::max(m_Ty, Troll);
    if (q < 0.0f) {
        const float r = q < m_Ty * lambda ? m_Ty * lambda : q;
        return r - M;
    }
    return Clamp(q, -M, -m_Ty);
}

float KzWheel::LateralLimit() {
    if (!m_isAdherent) return m_tireForce.x;
    if (m_adherentForce.y == 0.0f) return 0.0f;  // no load: no grip sideways either
    // The sideways slip left at the adherent limit once the forward force takes its share.
    m_adherentSlip.y = F.y * m_adherentSlip.y / m_adherentForce.y;
    m_contact.slip = m_adherentSlip;
    m_adherentSlip.x = tireFriction->GetAdherentSlipSideways(m_contact);
    m_contact.slip = m_adherentSlip;
    m_adherentForce = tireFriction->GetAdherentForce(m_contact);
    return m_adherentForce.x;
}

void KzWheel::GetSubstepDerivative(Derivative& D, const KzSolverTime&) {
    D.T = T;
    D.F = F;
    D.Tr = Tr;
}

void KzWheel::SetState(const State& S, const KzSolverTime& time) {
    const float invDt = time.deltaTime > 0.0f ? 1.0f / time.deltaTime : 0.0f;
    L = S.L;
    F = {S.P.x * invDt, S.P.y * invDt};
    w = L * invI;
    Tr = S.Lr * invDt;
}

}  // namespace vehicle
