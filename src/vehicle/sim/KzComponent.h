#pragma once
// KzComponent: the drivetrain block interface.
//
// A car's drivetrain is a tree of blocks joined shaft to shaft by Connection objects: wheels at
// the leaves, then differentials and splitters, the gearbox and the engine at the root. Inputs face
// the engine (upstream), outputs face the wheels (downstream). Inside each derivative evaluation
// the solver asks every block, wheels first, to push its state up its input connections
// (ComputeStateUpstream: L, I, Tr), and then, engine first, to push torque down its output
// connections (EvaluateTorqueDownstream: outTd).
//
// Time: every per-step operation receives the solver's KzSolverTime (the time of the sub-step
// being evaluated and its length). Each KzSolver owns its own clock, so two vehicles never share
// time and a block can be exercised on its own by handing it any clock.
//
// Units: torque N·m, angular momentum N·m·s, inertia kg·m², angular speed rad/s, time s.

#include "engine/math/Vector2.h"
#include "vehicle/sim/KzBlockArena.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vehicle {

/// The solver's clock as blocks see it during one call.
struct KzSolverTime {
    float time = 0.0f;       ///< Time of the sub-step being evaluated (s)
    float deltaTime = 0.0f;  ///< Length of that sub-step (s); the whole step in PreStep, GetState and SetState
    /// Length of the whole integration step the sub-step belongs to (s); 0 when the caller gives
    /// none, which counts as deltaTime. The solver's RK4 evaluations carry their own length here.
    float stepDeltaTime = 0.0f;
};

/// Blocks, their shafts and slot arrays go to the car's KzBlockArena while one is open.
class KzComponent : public KzArenaObject {
public:
    static constexpr float RpmToW = 0.10471976f;  ///< rpm to rad/s (π/30)
    static constexpr float WToRpm = 9.549296f;    ///< rad/s to rpm (30/π)

    /// A shaft between two blocks, shared by both. The downstream block writes L, I and Tr in its
    /// upstream pass; the upstream block writes outTd in its downstream pass.
    class Connection {
    public:
        float L = 0.0f;                 ///< Angular momentum of everything downstream, at this shaft (N·m·s)
        float I = 0.0f;                 ///< Inertia of everything downstream, reflected to this shaft (kg·m²)
        float Tr = 0.0f;                ///< Reaction torque of the downstream side, reflected to this shaft (N·m)
        float outTd = 0.0f;             ///< Drive torque delivered down this shaft (N·m)
        KzComponent* input = nullptr;   ///< Downstream block: its input slot holds this connection
        int32_t inputSlot = 0;          ///< That input slot's index
        KzComponent* output = nullptr;  ///< Upstream block: its output slot holds this connection
        int32_t outputSlot = 0;         ///< That output slot's index
    };

    /// Integrated state of one block.
    struct State {
        float L = 0.0f;     ///< Angular momentum (N·m·s)
        engine::Vector2 P;  ///< Tire impulse accumulated by a wheel over the step (N·s; x sideways, y forward)
        float Lr = 0.0f;    ///< Accumulated reaction impulse (N·m·s)
    };

    /// Time derivative of State.
    struct Derivative {
        float T = 0.0f;     ///< dL/dt (N·m)
        engine::Vector2 F;  ///< dP/dt (N)
        float Tr = 0.0f;    ///< dLr/dt (N·m)
    };

    using Slots = std::vector<std::shared_ptr<Connection>, KzArenaAllocator<std::shared_ptr<Connection>>>;

    KzComponent() = default;
    KzComponent(const KzComponent&) = delete;
    KzComponent& operator=(const KzComponent&) = delete;
    /// Disconnects every slot, so that no partner keeps a connection to a destroyed block.
    virtual ~KzComponent();

    // --- The block interface, in call order. Base versions do nothing unless stated. ---

    /// Once, by KzSolver::Initialize: cache the connections the block needs and tell whether they
    /// are all present and acceptable. Base: true.
    virtual bool CheckConnections();
    /// Once per physics step, before GetState: read control inputs, update discrete state.
    virtual void PreStep(const KzSolverTime& t);
    /// Once per physics step: write the current state (at least S.L; S.Lr = 0).
    virtual void GetState(State& S, const KzSolverTime& t);
    /// At every derivative evaluation: take the trial state S as the working state.
    virtual void SetSubstepState(const State& S, const KzSolverTime& t);
    /// At every evaluation, wheels first: from the outputs' L, I, Tr write the inputs' L, I, Tr.
    virtual void ComputeStateUpstream(const KzSolverTime& t);
    /// At every evaluation, engine first: from the inputs' outTd compute own torques and write
    /// the outputs' outTd.
    virtual void EvaluateTorqueDownstream(const KzSolverTime& t);
    /// Right after EvaluateTorqueDownstream: write D.T (and D.Tr; a wheel also D.F).
    virtual void GetSubstepDerivative(Derivative& D, const KzSolverTime& t);
    /// Once per physics step after integrating, with t.deltaTime = the whole step.
    virtual void SetState(const State& S, const KzSolverTime& t);

    /// The block's class name without namespace ("KzWheel"), used in the solver's messages.
    virtual std::string ClassName() const;

    // --- Connections ---

    /// Joins output slot `outputSlot` of the upstream block `outputUnit` to input slot `inputSlot`
    /// of the downstream block `inputUnit`. Frees both slots (and their former partners) first.
    /// False, and nothing changed, when a slot is out of range.
    static bool Connect(KzComponent& inputUnit, int32_t inputSlot, KzComponent& outputUnit, int32_t outputSlot);

    /// The share of a speed-equalising torque that a coupling passes in one evaluation, for a
    /// coupling set to pass `share` (0..1) of it per whole step: 1 − (1 − share)^(h / step), so
    /// that a step closes the same part of the speed gap whatever its number of sub-steps (see
    /// KzComponent.cpp). Equal to `share` when the sub-step is the whole step.
    static float SubstepShare(float share, const KzSolverTime& t);
    bool DisconnectInput(int32_t inputSlot);
    bool DisconnectOutput(int32_t outputSlot);
    void CountConnections();

    const Slots& inputs() const { return m_inputs; }
    const Slots& outputs() const { return m_outputs; }
    bool hasInputs() const { return !m_inputs.empty(); }
    bool hasOutputs() const { return !m_outputs.empty(); }
    int32_t connectedInputs() const { return m_connectedInputs; }
    int32_t connectedOutputs() const { return m_connectedOutputs; }

protected:
    /// Declares the slot counts (SetInputs, SetOutputs) and creates owned helpers. Every concrete
    /// block calls its own Initialize at the end of its constructor (a virtual call from the base
    /// constructor would not reach the derived class). Base: 0 inputs, 0 outputs.
    virtual void Initialize();
    /// Replace the slot array by max(count, 0) empty slots; existing connections are dropped
    /// without telling their partners (only for use from Initialize).
    void SetInputs(int32_t count);
    void SetOutputs(int32_t count);

    /// The connection in a slot, or null when the slot is empty or out of range.
    Connection* InputAt(int32_t slot) const;
    Connection* OutputAt(int32_t slot) const;

    Slots m_inputs;
    Slots m_outputs;
    int32_t m_connectedInputs = 0;
    int32_t m_connectedOutputs = 0;
};

}  // namespace vehicle
