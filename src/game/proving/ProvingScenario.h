#pragma once
// ProvingScenario: one driving test on the proving ground — where the car starts, what the driver
// does each physics step, and the figures it reports. ScenarioRunner runs it; Create() knows every
// scenario by name:
//   rest    10 s standing on the flat: drift (m), loadSum and weight (N)
//   accel   full throttle from rest for 60 s: zeroTo100 (s), topSpeed (km/h), shifts (up-shifts)
//   brake   full brake from 100 km/h: stopDistance (m), brakeSpeed (m/s)
//   slope   parked on the 30 % slope with the handbrake for 10 s: slide (m)
//   circle  constant steer at 40 km/h: lateralAccel (m/s²), steady
//   ramp    off the jump ramp at speed: landed, nan, airTime (s), jumpDistance (m)
// Every scenario first lets the car settle on its wheels for one second without inputs (the
// slope scenario with its handbrake on).

#include "engine/core/RunReport.h"
#include "game/proving/ProvingGround.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace game {

class ProvingCar;

class ProvingScenario {
public:
    using Figure = std::pair<std::string, engine::RunReport::Value>;

    virtual ~ProvingScenario() = default;

    /// The scenario of that name, or null when there is none.
    static std::unique_ptr<ProvingScenario> Create(std::string_view name);
    /// Every scenario name, in the order above.
    static const std::vector<std::string>& Names();

    virtual std::string_view name() const = 0;
    /// Where the car starts (at rest on its wheels).
    virtual ProvingGround::Pose StartPose() const = 0;
    /// One physics step at `t` seconds since the start (dt = the step): writes the driver's
    /// inputs and records what it measures. False once the scenario is over.
    virtual bool Step(ProvingCar& car, float t, float dt) = 0;
    /// The scenario's own figures.
    virtual void Report(std::vector<Figure>& out) const = 0;
    /// Longest run in simulated seconds; the runner stops a scenario that is still going then.
    virtual float timeLimit() const = 0;

protected:
    static constexpr float SettleTime = 1.0f;  ///< Seconds without inputs before the test (s)
};

}  // namespace game
