#include "vehicle/sim/KzComponent.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <typeinfo>

namespace vehicle {

KzComponent::~KzComponent() {
    for (int32_t i = 0; i < static_cast<int32_t>(m_inputs.size()); ++i) DisconnectInput(i);
    for (int32_t i = 0; i < static_cast<int32_t>(m_outputs.size()); ++i) DisconnectOutput(i);
}

bool KzComponent::CheckConnections() { return true; }
void KzComponent::PreStep(const KzSolverTime&) {}
void KzComponent::GetState(State&, const KzSolverTime&) {}
void KzComponent::SetSubstepState(const State&, const KzSolverTime&) {}
void KzComponent::ComputeStateUpstream(const KzSolverTime&) {}
void KzComponent::EvaluateTorqueDownstream(const KzSolverTime&) {}
void KzComponent::GetSubstepDerivative(Derivative&, const KzSolverTime&) {}
void KzComponent::SetState(const State&, const KzSolverTime&) {}

void KzComponent::Initialize() {
    SetInputs(0);
    SetOutputs(0);
}

std::string KzComponent::ClassName() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = (status == 0 && demangled) ? demangled : mangled;
    std::free(demangled);
    const auto colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

void KzComponent::SetInputs(int32_t count) {
    m_inputs.assign(static_cast<size_t>(count > 0 ? count : 0), nullptr);
    CountConnections();
}

void KzComponent::SetOutputs(int32_t count) {
    m_outputs.assign(static_cast<size_t>(count > 0 ? count : 0), nullptr);
    CountConnections();
}

KzComponent::Connection* KzComponent::InputAt(int32_t slot) const {
    return slot >= 0 && slot < static_cast<int32_t>(m_inputs.size()) ? m_inputs[slot].get() : nullptr;
}

KzComponent::Connection* KzComponent::OutputAt(int32_t slot) const {
    return slot >= 0 && slot < static_cast<int32_t>(m_outputs.size()) ? m_outputs[slot].get() : nullptr;
}

bool KzComponent::Connect(KzComponent& inputUnit, int32_t inputSlot, KzComponent& outputUnit, int32_t outputSlot) {
    // A negative slot is a caller error; it is refused like any other slot out of range.
    if (!inputUnit.hasInputs() || inputSlot < 0 || inputSlot >= static_cast<int32_t>(inputUnit.m_inputs.size()) ||
        !outputUnit.hasOutputs() || outputSlot < 0 || outputSlot >= static_cast<int32_t>(outputUnit.m_outputs.size()))
        return false;

    outputUnit.DisconnectOutput(outputSlot);
    inputUnit.DisconnectInput(inputSlot);

    auto connection = std::allocate_shared<Connection>(KzArenaAllocator<Connection>());
    connection->input = &inputUnit;
    connection->inputSlot = inputSlot;
    connection->output = &outputUnit;
    connection->outputSlot = outputSlot;
    inputUnit.m_inputs[inputSlot] = connection;
    outputUnit.m_outputs[outputSlot] = std::move(connection);

    inputUnit.CountConnections();
    outputUnit.CountConnections();
    return true;
}

bool KzComponent::DisconnectOutput(int32_t outputSlot) {
    if (m_outputs.empty() || outputSlot < 0 || outputSlot >= static_cast<int32_t>(m_outputs.size())) return false;
    if (std::shared_ptr<Connection> connection = std::move(m_outputs[outputSlot])) {
        m_outputs[outputSlot] = nullptr;
        CountConnections();
        // The partner's slot is freed only while it still holds this very shaft.
        if (connection->input && connection->input->InputAt(connection->inputSlot) == connection.get())
            connection->input->DisconnectInput(connection->inputSlot);
    }
    return true;
}

bool KzComponent::DisconnectInput(int32_t inputSlot) {
    if (m_inputs.empty() || inputSlot < 0 || inputSlot >= static_cast<int32_t>(m_inputs.size())) return false;
    if (std::shared_ptr<Connection> connection = std::move(m_inputs[inputSlot])) {
        m_inputs[inputSlot] = nullptr;
        CountConnections();
        if (connection->output && connection->output->OutputAt(connection->outputSlot) == connection.get())
            connection->output->DisconnectOutput(connection->outputSlot);
    }
    return true;
}

void KzComponent::CountConnections() {
    m_connectedInputs = 0;
    m_connectedOutputs = 0;
    for (const auto& c : m_inputs) m_connectedInputs += c ? 1 : 0;
    for (const auto& c : m_outputs) m_connectedOutputs += c ? 1 : 0;
}

// A coupling (torque splitter, viscous differential, clutch) works out c, the torque that makes
// its two sides turn at one speed at the end of the sub-step h, and passes the share s of it.
// With nothing else acting, the speed gap Δω then shrinks by the factor (1 − s) in one
// evaluation. A step of length Δt cut into n = Δt / h sub-steps therefore ends with
// (1 − s)^n · Δω, while the same step in one piece ends with (1 − s) · Δω: the finer the sub-steps,
// the stiffer the coupling, and any s > 0 tends to a rigid lock. Passing the share s_h per
// evaluation instead, with (1 − s_h)^n = 1 − s, that is
//   s_h = 1 − (1 − s)^(h / Δt),
// every subdivision of the step closes the same part of the gap as the single step does, and the
// results converge as the sub-steps shrink. At h = Δt, s_h = s; s = 0 stays free and s = 1 rigid.
float KzComponent::SubstepShare(float share, const KzSolverTime& t) {
    const float s = std::clamp(share, 0.0f, 1.0f);
    if (s <= 0.0f || s >= 1.0f || !(t.stepDeltaTime > 0.0f) || !(t.deltaTime > 0.0f) || t.deltaTime >= t.stepDeltaTime)
        return s;
    return 1.0f - std::pow(1.0f - s, t.deltaTime / t.stepDeltaTime);
}

}  // namespace vehicle
