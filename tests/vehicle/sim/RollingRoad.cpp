/*
 * Couples a point-mass car to its wheel blocks by alternating two halves each step: the wheels are
 * loaded from the car's velocity, then the car is moved by the tire forces the solver leaves in
 * them. Reaction and brake torques read after one integration feed the loading of the next, so
 * both start at zero. The wheels are held by raw pointer and must outlive the road.
 */
#include "RollingRoad.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace vehicle::testing {

RollingRoad::RollingRoad(float mass, std::vector<KzWheel*> wheels) : RollingRoad(mass, std::move(wheels), Settings{}) {}

RollingRoad::RollingRoad(float mass, std::vector<KzWheel*> wheels, const Settings& settings)
    : m_mass(mass), m_wheels(std::move(wheels)), m_settings(settings) {
    const size_t n = m_wheels.size();
    m_shares.assign(n, n > 0 ? 1.0f / static_cast<float>(n) : 0.0f);
    m_grounded.assign(n, true);
    m_lastReaction.assign(n, 0.0f);
    m_lastBrake.assign(n, 0.0f);
    for (KzWheel* w : m_wheels) {
        w->RecalculateConstants();
        w->RecalculateVars();
    }
    // RK4 is enabled here whatever the settings say, because useRK4 is read at every step and may
    // be switched on later.
    m_drivetrainOk = m_solver.Initialize(m_wheels, true);
}

void RollingRoad::SetLoadShares(const std::vector<float>& shares) {
    const float sum = std::accumulate(shares.begin(), shares.end(), 0.0f);
    // Shares {3, 3, 2, 2} become 0.3, 0.3, 0.2, 0.2. Wheels beyond the end of a shorter list keep
    // their old share.
    for (size_t i = 0; i < m_shares.size() && i < shares.size(); ++i) m_shares[i] = sum > 0.0f ? shares[i] / sum : 0.0f;
}

void RollingRoad::SetGrounded(size_t wheel, bool grounded) {
    if (wheel < m_grounded.size()) m_grounded[wheel] = grounded;
}

void RollingRoad::SetVelocity(float forward, float lateral) {
    m_forwardSpeed = forward;
    m_lateralSpeed = lateral;
}

void RollingRoad::LoadWheels() {
    // What the vehicle does for a grounded wheel on a flat or evenly sloped road.
    const float dt = m_settings.deltaTime;
    const float g = m_settings.gravity;
    const float weightOnRoad = m_mass * g * std::cos(m_settings.grade);
    const engine::Vector2 v{m_lateralSpeed, m_forwardSpeed};
    // Below 1 m/s the tires are also asked to hold the car against the slope (full at 0.5 m/s).
    const float k = std::clamp((v.sqrMagnitude() - 1.0f) / (0.25f - 1.0f), 0.0f, 1.0f);
    const float maxWheelMass = m_wheels.empty() ? 0.0f : m_mass / static_cast<float>(m_wheels.size());
    float groundedShare = 0.0f;
    for (size_t i = 0; i < m_wheels.size(); ++i) groundedShare += m_grounded[i] ? m_shares[i] : 0.0f;

    for (size_t i = 0; i < m_wheels.size(); ++i) {
        KzWheel& w = *m_wheels[i];
        const float m = std::max(m_lastBrake[i], 0.0f);
        if (!m_grounded[i]) {
            w.load = 0.0f;
            w.V = {0.0f, 0.0f};
            w.Fext = {0.0f, 0.0f};
            // Without ground contact only the brake can hold a reaction, so an unbraked lifted
            // wheel gets zero.
            w.Treact = std::clamp(m_lastReaction[i], -m, m);
            continue;
        }
        // With one of four equal wheels lifted, each other one carries 0.25 / 0.75, a third of the
        // weight.
        const float share = groundedShare > 0.0f ? m_shares[i] / groundedShare : 0.0f;
        // The clamp needs mass times gravity to be at least 10; a wheel with no share still
        // presses with 10 N.
        const float N = std::clamp(weightOnRoad * share, 10.0f, m_mass * g);
        const float wheelMass = std::clamp(N / g, 0.0f, maxWheelMass);
        // N already contains cos(grade), so multiplying by tan gives this wheel's part of the
        // downhill pull, m·g·sin.
        const engine::Vector2 surface{0.0f, k * N * std::tan(m_settings.grade)};
        w.load = N;
        w.V = v;
        // Half the force that would stop wheelMass within one step: 300 kg at 0.02 s gives 7500 N
        // per m/s.
        w.Fext = v * (-(wheelMass * 0.5f) / dt) + surface;
        const float limit = std::max(m, N * w.radius);
        w.Treact = std::clamp(m_lastReaction[i], -limit, limit);
    }
}

void RollingRoad::MoveCar() {
    float forward = 0.0f;
    float lateral = 0.0f;
    for (size_t i = 0; i < m_wheels.size(); ++i) {
        const KzWheel& w = *m_wheels[i];
        if (m_grounded[i]) {
            forward += w.F.y;
            lateral += w.F.x;
        }
        m_lastReaction[i] = w.Tr;
        m_lastBrake[i] = w.brakeTorque();
    }
    forward -= m_mass * m_settings.gravity * std::sin(m_settings.grade);
    forward -= m_settings.drag * m_forwardSpeed * std::fabs(m_forwardSpeed);
    lateral -= m_settings.drag * m_lateralSpeed * std::fabs(m_lateralSpeed);

    const float dt = m_settings.deltaTime;
    m_forwardSpeed += forward / m_mass * dt;
    m_lateralSpeed += lateral / m_mass * dt;
    // Uses the speed just updated, so the order of these lines matters.
    m_distance += m_forwardSpeed * dt;
}

void RollingRoad::Step(const StepCallback& beforeIntegrate) {
    LoadWheels();
    if (beforeIntegrate) beforeIntegrate(*this);
    m_solver.Integrate(m_time, m_settings.deltaTime, m_settings.steps, m_settings.useRK4);
    MoveCar();
    m_time += m_settings.deltaTime;
}

void RollingRoad::Simulate(float seconds, const StepCallback& perStep) {
    // Rounding keeps a quotient just under a whole number from losing a step.
    const int count = static_cast<int>(std::lround(seconds / m_settings.deltaTime));
    for (int i = 0; i < count; ++i) Step(perStep);
}

bool RollingRoad::AllFinite() const {
    bool ok = std::isfinite(m_forwardSpeed) && std::isfinite(m_lateralSpeed) && std::isfinite(m_distance);
    for (const KzWheel* w : m_wheels)
        ok = ok && std::isfinite(w->L) && std::isfinite(w->w) && std::isfinite(w->F.x) && std::isfinite(w->F.y) &&
             std::isfinite(w->Tr) && std::isfinite(w->T);
    return ok;
}

}  // namespace vehicle::testing
