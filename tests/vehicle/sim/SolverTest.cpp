// Block connections and the solver: bookkeeping, ordering, failed checks and the sub-step clock.

#include "vehicle/sim/KzSolver.h"
#include "vehicle/sim/KzWheel.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace vehicle {
namespace {

/// A block with any slot counts that records the clock of every call and applies a constant
/// torque to its own shaft.
class Probe : public KzComponent {
public:
    Probe(int32_t inputs, int32_t outputs, bool checkResult = true)
        : m_in(inputs), m_out(outputs), m_check(checkResult) {
        Initialize();
    }

    struct Call {
        char what;  // 'P'reStep, 'G'etState, 'E'valuate, 'S'etState
        float time, deltaTime;
        float stepDeltaTime = 0.0f;
    };
    std::vector<Call> calls;
    float torque = 0.0f;
    float L = 0.0f;

    bool CheckConnections() override { return m_check; }
    void PreStep(const KzSolverTime& t) override { calls.push_back({'P', t.time, t.deltaTime}); }
    void GetState(State& S, const KzSolverTime& t) override {
        calls.push_back({'G', t.time, t.deltaTime});
        S.L = L;
        S.Lr = 0.0f;
    }
    void SetSubstepState(const State& S, const KzSolverTime&) override { L = S.L; }
    void EvaluateTorqueDownstream(const KzSolverTime& t) override {
        calls.push_back({'E', t.time, t.deltaTime, t.stepDeltaTime});
    }
    void GetSubstepDerivative(Derivative& D, const KzSolverTime&) override {
        D.T = torque;
        D.Tr = 0.0f;
    }
    void SetState(const State& S, const KzSolverTime& t) override {
        calls.push_back({'S', t.time, t.deltaTime});
        L = S.L;
    }

    std::vector<Call> Of(char what) const {
        std::vector<Call> out;
        for (const Call& c : calls)
            if (c.what == what) out.push_back(c);
        return out;
    }

protected:
    void Initialize() override {
        SetInputs(m_in);
        SetOutputs(m_out);
    }

private:
    int32_t m_in, m_out;
    bool m_check;
};

TEST(KzComponent, ConnectAndReconnectKeepCountsConsistent) {
    Probe engineA(0, 1), engineB(0, 1), gearbox(1, 1), splitter(1, 2);

    EXPECT_TRUE(KzComponent::Connect(gearbox, 0, engineA, 0));
    EXPECT_EQ(gearbox.connectedInputs(), 1);
    EXPECT_EQ(engineA.connectedOutputs(), 1);
    const auto* shaft = gearbox.inputs()[0].get();
    EXPECT_EQ(shaft, engineA.outputs()[0].get());  // one connection shared by both blocks
    EXPECT_EQ(shaft->input, &gearbox);
    EXPECT_EQ(shaft->output, &engineA);
    EXPECT_EQ(shaft->L, 0.0f);
    EXPECT_EQ(shaft->outTd, 0.0f);

    // A second upstream block on the same input frees the first one's output.
    EXPECT_TRUE(KzComponent::Connect(gearbox, 0, engineB, 0));
    EXPECT_EQ(engineA.connectedOutputs(), 0);
    EXPECT_EQ(engineA.outputs()[0], nullptr);
    EXPECT_EQ(engineB.connectedOutputs(), 1);
    EXPECT_EQ(gearbox.connectedInputs(), 1);

    // Moving an output to another block frees the old downstream input.
    EXPECT_TRUE(KzComponent::Connect(splitter, 0, engineB, 0));
    EXPECT_EQ(gearbox.connectedInputs(), 0);
    EXPECT_EQ(splitter.connectedInputs(), 1);

    // Slots out of range: refused, nothing changes.
    EXPECT_FALSE(KzComponent::Connect(splitter, 1, gearbox, 0));  // splitter has one input
    EXPECT_FALSE(KzComponent::Connect(gearbox, 0, splitter, 2));  // splitter has two outputs
    EXPECT_FALSE(KzComponent::Connect(engineA, 0, gearbox, 0));   // an engine has no inputs
    EXPECT_FALSE(KzComponent::Connect(gearbox, -1, engineA, 0));
    EXPECT_EQ(splitter.connectedInputs(), 1);
    EXPECT_EQ(engineB.connectedOutputs(), 1);

    // Disconnecting either side frees both.
    EXPECT_TRUE(splitter.DisconnectInput(0));
    EXPECT_EQ(engineB.connectedOutputs(), 0);
    EXPECT_TRUE(splitter.DisconnectInput(0));   // already empty: still true
    EXPECT_FALSE(splitter.DisconnectInput(1));  // out of range
    EXPECT_FALSE(engineA.DisconnectInput(0));   // no input slots at all
    EXPECT_TRUE(engineA.hasOutputs());
    EXPECT_FALSE(engineA.hasInputs());
}

TEST(KzComponent, DestroyedBlockLeavesNoDanglingShaft) {
    Probe gearbox(1, 1);
    {
        Probe engine(0, 1);
        ASSERT_TRUE(KzComponent::Connect(gearbox, 0, engine, 0));
    }
    EXPECT_EQ(gearbox.connectedInputs(), 0);
    EXPECT_EQ(gearbox.inputs()[0], nullptr);
}

TEST(KzComponent, ClassNameHasNoNamespace) {
    KzWheel wheel;
    EXPECT_EQ(wheel.ClassName(), "KzWheel");
    EXPECT_FLOAT_EQ(KzComponent::RpmToW * KzComponent::WToRpm, 1.0f);
}

/// Two wheels, an axle differential, a gearbox and an engine, as a standard layout joins them.
struct Drivetrain {
    KzWheel left, right;
    Probe differential{1, 2}, gearbox{1, 1}, engine{0, 1};
    bool connectEngine = true;

    void Connect() {
        KzComponent::Connect(left, 0, differential, 0);
        KzComponent::Connect(right, 0, differential, 1);
        KzComponent::Connect(differential, 0, gearbox, 0);
        if (connectEngine) KzComponent::Connect(gearbox, 0, engine, 0);
    }
};

TEST(KzSolver, OrdersBlocksBreadthFirstFromTheWheels) {
    Drivetrain d;
    d.Connect();
    KzSolver solver;
    EXPECT_TRUE(solver.Initialize({&d.left, &d.right}, false));
    EXPECT_EQ(solver.resultMessage(), "Initializing | Ok.");
    const std::vector<KzComponent*> expected{&d.left, &d.right, &d.differential, &d.gearbox, &d.engine};
    EXPECT_EQ(solver.components(), expected);
    EXPECT_EQ(solver.wheelCount(), 2);
}

TEST(KzSolver, FailedCheckLeavesTheWheelsAlone) {
    // A gearbox whose check fails (say, no engine on its input): every failure is named with the
    // list position that led to it, and the solver runs on the wheels alone.
    KzWheel left, right;
    Probe differential(1, 2, false), gearbox(1, 1, false);
    KzComponent::Connect(left, 0, differential, 0);
    KzComponent::Connect(right, 0, differential, 1);
    KzComponent::Connect(differential, 0, gearbox, 0);

    KzSolver solver;
    EXPECT_FALSE(solver.Initialize({&left, &right}, true));
    EXPECT_EQ(solver.resultMessage(), "Initializing | Failed: Probe@0 | Failed: Probe@2 | Aborted.");
    const std::vector<KzComponent*> wheelsOnly{&left, &right};
    EXPECT_EQ(solver.components(), wheelsOnly);

    // Integration touches only the wheels: a spinning free wheel keeps its spin.
    left.L = 5.0f;
    left.RecalculateVars();
    for (bool rk4 : {false, true}) solver.Integrate(0.0f, 0.02f, 2, rk4);
    EXPECT_FLOAT_EQ(left.L, 5.0f);
    EXPECT_TRUE(differential.calls.empty());
    EXPECT_TRUE(gearbox.calls.empty());
}

TEST(KzSolver, EulerSubStepsSeeAQuarterStepAndSetStateTheWholeStep) {
    Drivetrain d;
    d.Connect();
    KzSolver solver;
    ASSERT_TRUE(solver.Initialize({&d.left, &d.right}, false));
    d.engine.torque = 100.0f;
    solver.Integrate(1.0f, 0.02f, 4, false);

    for (const Probe* block : {&d.engine, &d.gearbox, &d.differential}) {
        const auto pre = block->Of('P');
        const auto get = block->Of('G');
        const auto eval = block->Of('E');
        const auto set = block->Of('S');
        ASSERT_EQ(pre.size(), 1u);
        ASSERT_EQ(get.size(), 1u);
        ASSERT_EQ(eval.size(), 4u);
        ASSERT_EQ(set.size(), 1u);
        EXPECT_FLOAT_EQ(pre[0].deltaTime, 0.02f);
        EXPECT_FLOAT_EQ(get[0].deltaTime, 0.02f);
        for (size_t k = 0; k < 4; ++k) {
            EXPECT_FLOAT_EQ(eval[k].deltaTime, 0.005f);
            EXPECT_FLOAT_EQ(eval[k].stepDeltaTime, 0.02f);  // the whole step the sub-step belongs to
            EXPECT_NEAR(eval[k].time, 1.0f + 0.005f * static_cast<float>(k), 1e-6f);
        }
        EXPECT_FLOAT_EQ(set[0].deltaTime, 0.02f);
        EXPECT_EQ(block->calls.front().what, 'P');
        EXPECT_EQ(block->calls.back().what, 'S');
    }
    EXPECT_NEAR(d.engine.L, 100.0f * 0.02f, 1e-5f);  // a constant torque integrates exactly

    // No sub-steps: every block gets back the state it gave.
    d.engine.calls.clear();
    solver.Integrate(2.0f, 0.02f, 0, false);
    EXPECT_NEAR(d.engine.L, 2.0f, 1e-5f);
    EXPECT_TRUE(d.engine.Of('E').empty());
}

TEST(KzSolver, RK4EvaluatesAtFullHalfHalfFull) {
    Drivetrain d;
    d.Connect();
    KzSolver solver;
    ASSERT_TRUE(solver.Initialize({&d.left, &d.right}, true));
    d.engine.torque = 50.0f;
    solver.Integrate(3.0f, 0.02f, 4, true);  // steps are ignored by RK4

    const auto eval = d.engine.Of('E');
    ASSERT_EQ(eval.size(), 4u);
    const float expectDt[] = {0.02f, 0.01f, 0.01f, 0.02f};
    const float expectTime[] = {3.0f, 3.01f, 3.01f, 3.02f};
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(eval[k].deltaTime, expectDt[k]) << k;
        EXPECT_FLOAT_EQ(eval[k].stepDeltaTime, expectDt[k]) << k;  // each evaluation is its own step
        EXPECT_FLOAT_EQ(eval[k].time, expectTime[k]) << k;
    }
    const auto set = d.engine.Of('S');
    ASSERT_EQ(set.size(), 1u);
    EXPECT_FLOAT_EQ(set[0].deltaTime, 0.02f);
    EXPECT_NEAR(d.engine.L, 1.0f, 1e-5f);

    // Asked for RK4 without enabling it: Euler with the given sub-steps.
    KzSolver euler;
    Drivetrain e;
    e.Connect();
    ASSERT_TRUE(euler.Initialize({&e.left, &e.right}, false));
    euler.Integrate(0.0f, 0.02f, 2, true);
    EXPECT_EQ(e.engine.Of('E').size(), 2u);
}

TEST(KzSolver, VehiclesKeepTheirOwnClock) {
    // Two solvers integrating interleaved never see each other's time.
    Drivetrain a, b;
    a.Connect();
    b.Connect();
    KzSolver sa, sb;
    ASSERT_TRUE(sa.Initialize({&a.left, &a.right}, false));
    ASSERT_TRUE(sb.Initialize({&b.left, &b.right}, true));
    sa.Integrate(10.0f, 0.02f, 1, false);
    sb.Integrate(20.0f, 0.01f, 1, true);
    sa.Integrate(10.02f, 0.02f, 1, false);
    for (const auto& c : a.engine.calls) EXPECT_LT(c.time, 11.0f);
    for (const auto& c : b.engine.calls) EXPECT_GE(c.time, 20.0f);
}

}  // namespace
}  // namespace vehicle
