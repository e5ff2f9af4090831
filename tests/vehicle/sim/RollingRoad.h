#pragma once
// RollingRoad: a virtual ground for drivetrain tests, no physics engine needed.
//
// It carries a point-mass car (no rotation, no suspension) whose wheels are KzWheel blocks. Each
// step, the way the vehicle does it, every wheel gets its load (a share of the weight), the car's
// velocity as its contact velocity, the force that would stop its contact sliding and last step's
// reaction torque; then the per-step callback runs (set throttle, brakes, gears ... here), the
// solver integrates the drivetrain and the wheels' tire forces, plus gravity along the grade and
// air drag, move the car.
//
//     KzWheel fl, fr, rl, rr;                     // connect a drivetrain to them first
//     RollingRoad road(1200.0f, {&fl, &fr, &rl, &rr});
//     road.Simulate(10.0f, [&](RollingRoad&) { engine.throttleInput = 1.0f; });
//     EXPECT_GT(road.speed(), 20.0f);
//
// A lifted wheel (SetGrounded(i, false)) carries nothing, as on a car stranded over a crest: its
// share of the weight is spread over the wheels still on the road.

#include "vehicle/sim/KzSolver.h"
#include "vehicle/sim/KzWheel.h"

#include <functional>
#include <string>
#include <vector>

namespace vehicle::testing {

class RollingRoad {
public:
    struct Settings {
        float deltaTime = 0.02f;  ///< Physics step (s), > 0
        int32_t steps = 1;        ///< Euler sub-steps per step
        bool useRK4 = false;      ///< Integrate with RK4 instead
        float gravity = 9.81f;    ///< Gravity (m/s²); also the reference gravity for the loads
        float drag = 0.4f;        ///< Air drag: force = drag × speed² (N·s²/m²), ≥ 0
        float grade = 0.0f;       ///< Road grade (radians); positive climbs forward
    };

    using StepCallback = std::function<void(RollingRoad&)>;

    /// Initialises the solver on the wheels (connect the drivetrain to them before). Each wheel's
    /// inertia is recomputed from its radius and mass; loads are shared equally until SetLoadShares.
    RollingRoad(float mass, std::vector<KzWheel*> wheels);
    RollingRoad(float mass, std::vector<KzWheel*> wheels, const Settings& settings);

    /// Fraction of the car's weight on each wheel (normalised to sum 1).
    void SetLoadShares(const std::vector<float>& shares);
    /// Lifts a wheel off the road (or puts it back): in the air it gets no load, no contact
    /// velocity and no external force, and its tire force is not applied to the car.
    void SetGrounded(size_t wheel, bool grounded);
    bool grounded(size_t wheel) const { return wheel < m_grounded.size() && m_grounded[wheel]; }
    /// Velocity of the car: forward and sideways (m/s).
    void SetVelocity(float forward, float lateral = 0.0f);

    /// One physics step; `beforeIntegrate` runs after the wheels are loaded, before integrating.
    void Step(const StepCallback& beforeIntegrate = {});
    /// Steps for `seconds` of simulated time (rounded to whole steps); `perStep` runs every step.
    void Simulate(float seconds, const StepCallback& perStep = {});

    float time() const { return m_time; }
    float speed() const { return m_forwardSpeed; }         ///< Forward speed (m/s)
    float lateralSpeed() const { return m_lateralSpeed; }  ///< Sideways speed (m/s)
    float distance() const { return m_distance; }          ///< Forward distance travelled (m)
    float mass() const { return m_mass; }
    Settings& settings() { return m_settings; }
    KzSolver& solver() { return m_solver; }
    bool drivetrainOk() const { return m_drivetrainOk; }  ///< Whether the solver accepted the drivetrain
    const std::vector<KzWheel*>& wheels() const { return m_wheels; }
    /// Whether the car and every wheel hold finite numbers.
    bool AllFinite() const;

private:
    void LoadWheels();
    void MoveCar();

    float m_mass;
    std::vector<KzWheel*> m_wheels;
    std::vector<float> m_shares;
    std::vector<bool> m_grounded;
    std::vector<float> m_lastReaction;
    std::vector<float> m_lastBrake;
    Settings m_settings;
    KzSolver m_solver;
    bool m_drivetrainOk = false;
    float m_time = 0.0f;
    float m_forwardSpeed = 0.0f;
    float m_lateralSpeed = 0.0f;
    float m_distance = 0.0f;
};

}  // namespace vehicle::testing
