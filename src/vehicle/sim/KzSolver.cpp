/*
 * Integrates a drivetrain's state over one physics step, by Euler sub-steps or by one RK4 step.
 * Initialize walks up from the wheels and fixes the component order; component, state and
 * derivative of a block then share one index. Integrate loads the states, evaluates derivatives by
 * running the list forwards for shaft state and backwards for torque, and returns the result
 * through SetState. These methods share the clock m_time, which has to be set before each
 * evaluation or Euler step.
 */
#include "vehicle/sim/KzSolver.h"

#include <algorithm>

namespace vehicle {

bool KzSolver::Initialize(const std::vector<KzComponent*>& wheels, bool enableRK4) {
    m_resultMessage = "Initializing | ";

    std::vector<KzComponent*> list;
    for (KzComponent* w : wheels)
        if (w) list.push_back(w);
    // Counted before the walk adds anything, so indices below m_wheelCount are exactly the
    // non-null wheels. EulerStep and ComputeRK4Derivative rely on this to pick the wheel variants.
    m_wheelCount = static_cast<int32_t>(list.size());

    // Breadth-first walk upstream; the list grows while it is walked. The wheels' own checks are
    // not called.
    bool ok = true;
    // Walked by index because push_back may reallocate the list and invalidate iterators. A block
    // reached through several shafts, such as a differential above two wheels, is entered and
    // checked once.
    for (size_t pos = 0; pos < list.size(); ++pos) {
        for (const auto& connection : list[pos]->inputs()) {
            if (!connection || !connection->output) continue;
            KzComponent* upstream = connection->output;
            if (std::find(list.begin(), list.end(), upstream) != list.end()) continue;
            list.push_back(upstream);
            if (!upstream->CheckConnections()) {
                ok = false;
                // The number is the list position of the block below, from which the failing one
                // was reached.
                m_resultMessage += "Failed: " + upstream->ClassName() + "@" + std::to_string(pos) + " | ";
            }
        }
    }
    // After a failed check only the wheels stay in the list. The solver still becomes ready, so
    // Integrate then steps the wheels alone.
    if (!ok) list.resize(static_cast<size_t>(m_wheelCount));
    m_components = std::move(list);

    // Sized from m_components, so it has to follow the move. The larger RK4 set waits until
    // Integrate first needs it.
    MakeVectors(false);
    m_RK4enabled = enableRK4;
    m_ready = true;

    m_resultMessage += ok ? "Ok." : "Aborted.";
    return ok;
}

void KzSolver::MakeVectors(bool rk4) {
    const size_t n = m_components.size();
    const size_t states = rk4 ? 2 : 1, derivatives = rk4 ? 5 : 1;
    // Fresh zeroed buffers, as the vectors were when first made.
    m_stateBuffer.assign(states * n, KzComponent::State{});
    m_derivativeBuffer.assign(derivatives * n, KzComponent::Derivative{});
    // Each vector is a slice of n entries in a shared buffer. With 6 components in RK4 mode the
    // buffers hold 12 states and 30 derivatives, and m_states[1] starts at entry 6. The assigns
    // above may move the storage, so the pointers are set again here; slices not in use become
    // null.
    for (size_t i = 0; i < 2; ++i) m_states[i].m_states = i < states ? m_stateBuffer.data() + i * n : nullptr;
    for (size_t i = 0; i < 5; ++i)
        m_derivatives[i].m_derivatives = i < derivatives ? m_derivativeBuffer.data() + i * n : nullptr;
    m_hasRK4Vectors = rk4;
}

void KzSolver::Integrate(float t, float dt, int32_t steps, bool useRK4) {
    if (!m_ready) return;  // not initialised: nothing to integrate
    // RK4 needs both the flag from Initialize and the caller's request. It takes one step over dt
    // and ignores steps.
    if (m_RK4enabled && useRK4) {
        if (!m_hasRK4Vectors) MakeVectors(true);
        IntegrateRK4(m_states[0], m_states[1], m_derivatives[0], m_derivatives[1], m_derivatives[2], m_derivatives[3],
                     m_derivatives[4], t, dt);
    } else {
        IntegrateEuler(m_states[0], m_derivatives[0], t, dt, steps);
    }
}

void KzSolver::IntegrateEuler(StateVector& S, DerivativeVector& D, float t, float dt, int32_t steps) {
    m_time = {t, dt, dt};
    for (size_t i = 0; i < m_components.size(); ++i) {
        m_components[i]->PreStep(m_time);
        m_components[i]->GetState(S.m_states[i], m_time);
    }

    // With steps at 0 or below nothing is integrated, and SetState gets back what GetState wrote.
    if (steps > 0) {
        const float h = dt / static_cast<float>(steps);
        float time = t;
        for (int32_t k = 0; k < steps; ++k) {
            // For dt = 0.02 and 4 steps, h is 0.005 while the third field stays 0.02; SubstepShare
            // needs both to scale a coupling's share.
            m_time = {time, h, dt};  // a sub-step of the whole step dt
            ComputeDerivative(S, D);
            // Input and output may be the same vector, since each entry depends only on its own
            // old value.
            EulerStep(S, D, S);
            time += h;
        }
    }

    // The sub-steps left h in the clock; SetState expects the whole step.
    m_time.deltaTime = dt;
    for (size_t i = 0; i < m_components.size(); ++i) m_components[i]->SetState(S.m_states[i], m_time);
}

void KzSolver::IntegrateRK4(StateVector& S, StateVector& Stemp, DerivativeVector& D, DerivativeVector& Da,
                            DerivativeVector& Db, DerivativeVector& Dc, DerivativeVector& Dd, float t, float dt) {
    m_time = {t, dt, dt};
    for (size_t i = 0; i < m_components.size(); ++i) {
        m_components[i]->PreStep(m_time);
        m_components[i]->GetState(S.m_states[i], m_time);
    }

    ComputeDerivative(S, Da);
    const float half = dt * 0.5f;
    // Every trial state starts again from S: two half steps along Da and Db, then a full one along
    // Dc. S has to stay unchanged until the final EulerStep.
    EvaluateRK4(S, Da, Stemp, t, half, Db);
    EvaluateRK4(S, Db, Stemp, t, half, Dc);
    EvaluateRK4(S, Dc, Stemp, t, dt, Dd);

    m_time = {t, dt, dt};
    ComputeRK4Derivative(Da, Db, Dc, Dd, D);
    EulerStep(S, D, S);
    m_time.time = t + dt;

    for (size_t i = 0; i < m_components.size(); ++i) m_components[i]->SetState(S.m_states[i], m_time);
}

void KzSolver::EvaluateRK4(const StateVector& S, const DerivativeVector& DIn, StateVector& Stemp, float t, float h,
                           DerivativeVector& Out) {
    // Each RK4 evaluation estimates the rate over the one step: a coupling passes its share as
    // written (the step length is the evaluation's own).
    m_time = {t, h, h};
    // Uses the h just put into m_time, so the clock is set first; the time then moves to the end
    // of the trial step for the evaluation.
    EulerStep(S, DIn, Stemp);
    m_time.time = t + h;
    ComputeDerivative(Stemp, Out);
}

void KzSolver::ComputeDerivative(const StateVector& S, DerivativeVector& Out) {
    const size_t n = m_components.size();
    // A block takes its trial state before it reports upstream, as the shaft values may depend on
    // it. The blocks above read those values later in this same loop.
    for (size_t i = 0; i < n; ++i) {
        m_components[i]->SetSubstepState(S.m_states[i], m_time);
        m_components[i]->ComputeStateUpstream(m_time);
    }
    // Reversed so that a block finds outTd already written by the one above it. The derivative is
    // fetched at once, while the torques just computed are current.
    for (size_t i = n; i-- > 0;) {
        m_components[i]->EvaluateTorqueDownstream(m_time);
        m_components[i]->GetSubstepDerivative(Out.m_derivatives[i], m_time);
    }
}

void KzSolver::EulerStep(const StateVector& In, const DerivativeVector& Der, StateVector& Out) const {
    // The step length comes from the clock, not from a parameter.
    const float h = m_time.deltaTime;
    const size_t wheels = static_cast<size_t>(m_wheelCount);
    for (size_t i = 0; i < m_components.size(); ++i) {
        if (i < wheels)
            EulerStep(In.m_states[i], Der.m_derivatives[i], h, Out.m_states[i]);
        else
            EulerStepL(In.m_states[i], Der.m_derivatives[i], h, Out.m_states[i]);
    }
}

void KzSolver::EulerStep(const KzComponent::State& In, const KzComponent::Derivative& Der, float h,
                         KzComponent::State& Out) {
    Out.L = In.L + Der.T * h;
    Out.P = In.P + Der.F * h;
    Out.Lr = In.Lr + Der.Tr * h;
}

// For blocks other than wheels: P is neither read nor written, so Out.P keeps its old value.
void KzSolver::EulerStepL(const KzComponent::State& In, const KzComponent::Derivative& Der, float h,
                          KzComponent::State& Out) {
    Out.L = In.L + Der.T * h;
    Out.Lr = In.Lr + Der.Tr * h;
}

void KzSolver::ComputeRK4Derivative(const DerivativeVector& Da, const DerivativeVector& Db, const DerivativeVector& Dc,
                                    const DerivativeVector& Dd, DerivativeVector& Out) const {
    const size_t wheels = static_cast<size_t>(m_wheelCount);
    for (size_t i = 0; i < m_components.size(); ++i) {
        if (i < wheels)
            ComputeRK4Derivative(Da.m_derivatives[i], Db.m_derivatives[i], Dc.m_derivatives[i], Dd.m_derivatives[i],
                                 Out.m_derivatives[i]);
        else
            ComputeRK4DerivativeT(Da.m_derivatives[i], Db.m_derivatives[i], Dc.m_derivatives[i], Dd.m_derivatives[i],
                                  Out.m_derivatives[i]);
    }
}

void KzSolver::ComputeRK4Derivative(const KzComponent::Derivative& Da, const KzComponent::Derivative& Db,
                                    const KzComponent::Derivative& Dc, const KzComponent::Derivative& Dd,
                                    KzComponent::Derivative& Out) {
    constexpr float sixth = 0.16666667f;
    // Weights 1, 2, 2, 1 over 6: rates 10, 12, 14 and 16 give (10 + 52 + 16) / 6 = 13.
    Out.T = (Da.T + 2.0f * (Db.T + Dc.T) + Dd.T) * sixth;
    Out.F = (Da.F + (Db.F + Dc.F) * 2.0f + Dd.F) * sixth;
    Out.Tr = (Da.Tr + 2.0f * (Db.Tr + Dc.Tr) + Dd.Tr) * sixth;
}

// Counterpart of EulerStepL: F is left out because that step does not use it.
void KzSolver::ComputeRK4DerivativeT(const KzComponent::Derivative& Da, const KzComponent::Derivative& Db,
                                     const KzComponent::Derivative& Dc, const KzComponent::Derivative& Dd,
                                     KzComponent::Derivative& Out) {
    constexpr float sixth = 0.16666667f;
    Out.T = (Da.T + 2.0f * (Db.T + Dc.T) + Dd.T) * sixth;
    Out.Tr = (Da.Tr + 2.0f * (Db.Tr + Dc.Tr) + Dd.Tr) * sixth;
}

}  // namespace vehicle
