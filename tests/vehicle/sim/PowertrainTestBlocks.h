#pragma once
// Small blocks for powertrain tests: a torque source and a load whose shaft values the test sets
// by hand, so a single block can be evaluated without a whole drivetrain.

#include "vehicle/sim/KzComponent.h"

namespace vehicle::testing {

/// A source with one output that delivers a set torque.
class TorqueSource : public KzComponent {
public:
    TorqueSource() { Initialize(); }
    float torque = 0.0f;
    void EvaluateTorqueDownstream(const KzSolverTime&) override {
        if (Connection* out = OutputAt(0)) out->outTd = torque;
    }
    Connection& out() const { return *OutputAt(0); }

protected:
    void Initialize() override {
        SetInputs(0);
        SetOutputs(1);
    }
};

/// A load with one input; the test writes what it reports upstream straight into the connection.
class ShaftLoad : public KzComponent {
public:
    ShaftLoad() { Initialize(); }
    Connection& in() const { return *InputAt(0); }
    /// Sets what the load reports upstream: angular momentum, inertia and reaction torque.
    void Report(float L, float I, float Tr = 0.0f) const {
        in().L = L;
        in().I = I;
        in().Tr = Tr;
    }

protected:
    void Initialize() override {
        SetInputs(1);
        SetOutputs(0);
    }
};

}  // namespace vehicle::testing
