#pragma once
// KzSolver: integrates the rotational state of a drivetrain over one physics step.
//
// Initialize orders the blocks: the wheels first, then every block found walking upstream
// breadth-first from them. Each physics step, Integrate calls PreStep and GetState on every
// block, then runs `steps` explicit Euler sub-steps or one classical RK4 step, each derivative
// evaluation passing state up the tree (wheels first) and torque down it (engine first), and
// finally hands the integrated state back with SetState.
//
// The solver owns its clock (KzSolverTime) and passes it to every block call, so vehicles never
// share time. The Euler state and derivative vectors are made in Initialize; the Runge–Kutta ones
// the first time a step uses RK4 (a solver that never does carries none). Integrate allocates
// nothing after that.

#include "vehicle/sim/KzComponent.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace vehicle {

class KzSolver {
public:
    /// One state per block, in solver order (a view into the solver's buffer).
    class StateVector {
    public:
        KzComponent::State* m_states = nullptr;
    };

    /// One derivative per block, in solver order (a view into the solver's buffer).
    class DerivativeVector {
    public:
        KzComponent::Derivative* m_derivatives = nullptr;
    };

    /// Orders the blocks reachable upstream from the wheels and checks their connections. False
    /// when any check failed: then the solver works on the wheels alone and resultMessage names
    /// each failing block and ends in "Aborted.". The solver does not own the blocks.
    bool Initialize(const std::vector<KzComponent*>& wheels, bool enableRK4);
    bool Initialize(std::initializer_list<KzComponent*> wheels, bool enableRK4) {
        return Initialize(std::vector<KzComponent*>(wheels), enableRK4);
    }
    /// Any range of wheel pointers (KzWheel*, std::unique_ptr<KzWheel>, ...).
    template <typename Range>
    bool Initialize(const Range& wheels, bool enableRK4) {
        std::vector<KzComponent*> list;
        for (const auto& w : wheels) list.push_back(&*w);
        return Initialize(list, enableRK4);
    }

    /// One physics step from time t of length dt: RK4 when enabled at initialisation and asked
    /// for, else `steps` Euler sub-steps (none when steps <= 0).
    void Integrate(float t, float dt, int32_t steps, bool useRK4);

    const std::string& resultMessage() const { return m_resultMessage; }
    const std::vector<KzComponent*>& components() const { return m_components; }
    int32_t wheelCount() const { return m_wheelCount; }
    bool RK4enabled() const { return m_RK4enabled; }
    /// The clock of the evaluation in progress; meaningful only during Integrate.
    const KzSolverTime& time() const { return m_time; }

private:
    void IntegrateEuler(StateVector& S, DerivativeVector& D, float t, float dt, int32_t steps);
    void IntegrateRK4(StateVector& S, StateVector& Stemp, DerivativeVector& D, DerivativeVector& Da,
                      DerivativeVector& Db, DerivativeVector& Dc, DerivativeVector& Dd, float t, float dt);
    void EvaluateRK4(const StateVector& S, const DerivativeVector& DIn, StateVector& Stemp, float t, float h,
                     DerivativeVector& Out);
    void ComputeDerivative(const StateVector& S, DerivativeVector& Out);
    void EulerStep(const StateVector& In, const DerivativeVector& Der, StateVector& Out) const;
    static void EulerStep(const KzComponent::State& In, const KzComponent::Derivative& Der, float h,
                          KzComponent::State& Out);
    static void EulerStepL(const KzComponent::State& In, const KzComponent::Derivative& Der, float h,
                           KzComponent::State& Out);
    void ComputeRK4Derivative(const DerivativeVector& Da, const DerivativeVector& Db, const DerivativeVector& Dc,
                              const DerivativeVector& Dd, DerivativeVector& Out) const;
    static void ComputeRK4Derivative(const KzComponent::Derivative& Da, const KzComponent::Derivative& Db,
                                     const KzComponent::Derivative& Dc, const KzComponent::Derivative& Dd,
                                     KzComponent::Derivative& Out);
    static void ComputeRK4DerivativeT(const KzComponent::Derivative& Da, const KzComponent::Derivative& Db,
                                      const KzComponent::Derivative& Dc, const KzComponent::Derivative& Dd,
                                      KzComponent::Derivative& Out);

    /// Points the state and derivative views into the buffer: `rk4` adds the Runge–Kutta ones.
    void MakeVectors(bool rk4);

    std::vector<KzComponent*> m_components;  ///< Blocks in solver order; the wheels first
    int32_t m_wheelCount = 0;                ///< The first m_wheelCount components are the wheels
    /// The states of m_states, back to back (beside the blocks when the car's arena is open)
    std::vector<KzComponent::State, KzArenaAllocator<KzComponent::State>> m_stateBuffer;
    /// The derivatives of m_derivatives, back to back
    std::vector<KzComponent::Derivative, KzArenaAllocator<KzComponent::Derivative>> m_derivativeBuffer;
    StateVector m_states[2];            ///< [1] (RK4's trial state) only once RK4 has run
    DerivativeVector m_derivatives[5];  ///< [1..4] (RK4's stages) only once RK4 has run
    bool m_hasRK4Vectors = false;
    bool m_RK4enabled = false;
    bool m_ready = false;  ///< Initialize has run
    KzSolverTime m_time;   ///< time and deltaTime of the evaluation in progress
    std::string m_resultMessage;
};

}  // namespace vehicle
