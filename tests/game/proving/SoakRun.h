#pragma once
// SoakRun: long random driving of one test car on the proving ground, checked at every physics
// step.
//
// A seeded random driver works the car's KzStandardInput through the headless driver's input
// script, as a player at the keyboard and game pad would: steering, throttle and brake on the
// pad's stick or the arrow keys, handbrake, clutch, number keys, neutral, reverse, gear up, the
// automatic selector, the ignition key (with Ctrl: off), Ctrl + handbrake (lock) and the reset
// key (now and then, and whenever the car lies on its roof). Between frames it kicks the body
// (bumps under a wheel, side blows) and rolls or pitches it over, and moves the car to another
// part of the site when it nears the edge of the ground or has been in one place long enough.
//
// After every physics step the checker requires every position, rotation, velocity, wheel spin,
// tyre force and drivetrain state to be finite and within the bounds of SoakBounds; the first
// violations are kept with the time and the values that broke them.

#include "engine/core/Engine.h"
#include "engine/core/EngineSystem.h"
#include "engine/math/Vector3.h"
#include "engine/platform/HeadlessDriver.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class GameObject;
class Rigidbody;
}  // namespace engine

namespace vehicle {
class KzStandardInput;
class KzVehicleController;
}  // namespace vehicle

namespace game::soak {

/// A small deterministic generator (SplitMix64): the same seed gives the same numbers with any
/// compiler and standard library.
class SoakRandom {
public:
    explicit SoakRandom(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t Next();
    /// Uniform in [lo, hi).
    float Range(float lo, float hi);
    /// Uniform integer in [lo, hiExclusive).
    int Range(int lo, int hiExclusive);
    /// True with probability p.
    bool Chance(float p) { return Range(0.0f, 1.0f) < p; }

private:
    std::uint64_t m_state;
};

/// Limits no state of the car may pass (see SoakBounds::For for the reasons of each).
struct SoakBounds {
    float maxSpeed = 0.0f;         ///< Body speed (m/s)
    float maxBodySpin = 0.0f;      ///< Body angular speed (rad/s)
    float maxWheelSpin = 0.0f;     ///< |wheel angular velocity| (rad/s)
    float maxEngineRpm = 0.0f;     ///< |engine speed| (rpm)
    float maxFriction = 0.0f;      ///< Tyre force / load of a wheel, the friction curve's highest coefficient
    float minHeight = 0.0f;        ///< Body origin above the ground's top (m)
    float maxHeight = 0.0f;        ///< Body origin (m)
    float quaternionSlack = 0.0f;  ///< | |q| − 1 |

    /// The bounds for this car, from its settings.
    static SoakBounds For(const vehicle::KzVehicleController& car, const engine::Rigidbody& body);
};

/// What the run did and the extremes it met.
struct SoakStats {
    double simSeconds = 0.0, wallSeconds = 0.0;
    std::int64_t steps = 0, frames = 0;
    int resets = 0, flips = 0, bumps = 0, kicks = 0, moves = 0, roofLandings = 0, gearKeys = 0;
    int minGear = 0, maxGear = 0;
    float maxSpeed = 0.0f, maxBodySpin = 0.0f, maxWheelSpin = 0.0f, maxEngineRpm = 0.0f;
    float maxGripUse = 0.0f;  ///< Largest tyre force / (maxFriction × load)
    float minHeight = 1e9f, maxHeight = -1e9f;
    double distance = 0.0;         ///< Path length driven (m)
    double airborneSeconds = 0.0;  ///< Time with no wheel on the ground
    double lyingSeconds = 0.0;     ///< Time on the roof or a side
    std::string Summary() const;
};

struct SoakOptions {
    std::uint64_t seed = 1;
    bool automaticGearbox = false;  ///< Drive the automatic gearbox instead of the manual one
};

class SoakRun {
public:
    explicit SoakRun(const SoakOptions& options);
    ~SoakRun();
    SoakRun(const SoakRun&) = delete;
    SoakRun& operator=(const SoakRun&) = delete;

    /// Runs `simSeconds` more of simulated time, or until the first violation.
    void Run(double simSeconds);

    const std::vector<std::string>& violations() const { return m_violations; }
    const SoakStats& stats() const { return m_stats; }
    const SoakBounds& bounds() const { return m_bounds; }
    /// Digest of every body and vehicle of the scene (as the scenario reports give it).
    std::string StateHash() const;

    /// The checks of one step on `car`: every broken rule as a message (empty when all hold).
    static std::vector<std::string> Check(const vehicle::KzVehicleController& car, const engine::Rigidbody& body,
                                          const SoakBounds& bounds);

private:
    class Checker;
    struct Driver;

    void Input(std::int64_t frame, engine::InputState& in);
    void Disturb();
    void MoveTo(int place);

    SoakOptions m_options;
    engine::Engine m_engine;
    engine::HeadlessDriver m_headless;
    SoakRandom m_random;
    engine::GameObject* m_car = nullptr;
    vehicle::KzVehicleController* m_vehicle = nullptr;
    vehicle::KzStandardInput* m_input = nullptr;
    engine::Rigidbody* m_body = nullptr;
    SoakBounds m_bounds;
    SoakStats m_stats;
    std::vector<std::string> m_violations;
    std::unique_ptr<Checker> m_checker;
    std::unique_ptr<Driver> m_driver;
};

}  // namespace game::soak
