#pragma once
// PowertrainCar: a complete standard drivetrain for rolling-road tests, wired and driven the way
// the standard vehicle does it: engine with clutch, gearbox, the default two-axle layout (axle 1
// driven directly, axle 0 through the splitter), brakes front and rear, and the vehicle's own
// settings sections (center and inter-axle differentials locked at ratio 1, splitter 0.5).

#include "RollingRoad.h"

#include "vehicle/sim/KzBrakes.h"
#include "vehicle/sim/KzCEngine.h"
#include "vehicle/sim/KzCGearbox.h"
#include "vehicle/sim/KzTransmission.h"
#include "vehicle/sim/KzWheel.h"

#include <algorithm>
#include <array>
#include <vector>

namespace vehicle::testing {

struct PowertrainCar {
    std::array<KzWheel, 4> wheel;  // axle 0 left, right; axle 1 left, right
    KzCEngine engine;
    KzCGearbox gearbox;
    KzTransmission transmission;
    KzBrakes brakes;

    // Driver inputs, as the data bus would carry them.
    float throttle = 0.0f;
    float brake = 0.0f;
    float handbrake = 0.0f;
    float clutch = 0.0f;
    int32_t key = 0;

    explicit PowertrainCar(KzTransmission::Settings layout = {}) {
        KzComponent::Connect(gearbox, 0, engine, 0);
        *transmission.settings = layout;
        transmission.SetVehicleDefaults();
        transmission.SetupTransmission(Wheels(), gearbox);
        for (size_t i = 0; i < wheel.size(); ++i)
            brakes.AddWheel(&wheel[i], i < 2 ? KzBrakes::BrakeCircuit::Front : KzBrakes::BrakeCircuit::Rear);
    }
    std::vector<KzWheel*> Wheels() { return {&wheel[0], &wheel[1], &wheel[2], &wheel[3]}; }

    /// The vehicle's per-step input stage, before integrating.
    void UpdateComponents(const RollingRoad& road) {
        float t = throttle;
        if (gearbox.settings->type == KzCGearbox::Type::Manual && gearbox.IsSwitchingGears()) t = 0.0f;
        gearbox.stateVehicleSpeed = road.speed();
        gearbox.stateVehicleBrakes = std::max(brake, handbrake);
        gearbox.stateVehicleThrottle = t;
        engine.throttleInput = t;
        engine.clutchInput = clutch;
        engine.ignitionInput = key;
        brakes.brakeInput = brake;
        brakes.handbrakeInput = handbrake;
        brakes.DoUpdate();
    }
    /// The callback to hand to RollingRoad::Step / Simulate.
    RollingRoad::StepCallback Driver() {
        return [this](RollingRoad& road) { UpdateComponents(road); };
    }
};

}  // namespace vehicle::testing
