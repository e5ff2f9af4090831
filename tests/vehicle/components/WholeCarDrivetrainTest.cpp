// The whole test car on the floor, driven through its keys: gear changes a driver makes at creep
// speed, an engine that stalls or is switched off against held brakes, and which layouts drive
// off with wheels on ice.

#include "VehicleFixture.h"

#include "engine/input/InputState.h"
#include "engine/input/KeyCode.h"
#include "engine/physics/Rigidbody.h"
#include "vehicle/components/KzStandardInput.h"
#include "vehicle/components/KzVehicleController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace vehicle {
namespace {

using engine::KeyCode;
using testing::VehicleWorld;

float Speed(const KzVehicleBase& v) {
    return KzDataBus::DecodeState(v.data.Get(KzDChannel::Vehicle, KzDVehicle::Speed));
}
int32_t Gear(const KzVehicleBase& v) { return v.data.Get(KzDChannel::Vehicle, KzDVehicle::GearboxGear); }

/// Frames of 0.02 s: one physics step each. The input script sees frames numbered from 1.
constexpr std::int64_t Frames(double seconds) { return static_cast<std::int64_t>(seconds * 50.0 + 0.5); }
/// Runs the frames up to and including `frame`.
void RunTo(VehicleWorld& world, std::int64_t frame) { world.driver().RunFrames(frame - world.engine().frames()); }

// Idle, a blip of gas that engages first, creeping, a brake tap (which asks for reverse below
// 0.5 m/s), then gas held. The box must take first back once the shift time has passed.
TEST(WholeCarDrivetrain, ManualBoxTakesFirstBackAfterABrakeTapAtCreepSpeed) {
    VehicleWorld world;
    world.CreateFloor();
    auto* car = world.CreateCar()->GetComponent<KzVehicleController>();
    const std::int64_t blip = Frames(1.0), tap = Frames(2.06), gas = tap + 2;
    world.driver().SetInputScript([=](std::int64_t f, engine::InputState& in) {
        in.SetKey(KeyCode::UpArrow, (f >= blip && f < blip + 3) || f >= gas);
        in.SetKey(KeyCode::DownArrow, f >= tap && f < gas);
    });
    RunTo(world, tap - 1);
    ASSERT_EQ(Gear(*car), 1);
    ASSERT_GT(Speed(*car), 0.05f);  // creeping in first
    ASSERT_LT(Speed(*car), 0.5f);
    RunTo(world, gas - 1);
    ASSERT_TRUE(car->gearboxBlock()->IsSwitchingGears());  // reverse asked for, first let go

    world.driver().RunFrames(Frames(0.3));
    EXPECT_EQ(Gear(*car), 1);
    world.driver().RunFrames(Frames(4.3));
    EXPECT_GT(Speed(*car), 10.0f);
    EXPECT_GE(Gear(*car), 2);
}

// A car made at time 0 on the automatic box selects D with the first gas and is in first as soon
// as the blend is over. Later a brake tap at creep speed selects R; the gas right after it selects
// D, and the car must not roll backwards under throttle.
TEST(WholeCarDrivetrain, AutomaticBoxDrivesForwardInDAfterABrakeTapAtCreepSpeed) {
    VehicleWorld world;
    world.CreateFloor();
    auto* car = world.CreateCar()->GetComponent<KzVehicleController>();
    car->gearbox->type = KzCGearbox::Type::Automatic;
    const std::int64_t tap = Frames(3.0), gas = tap + 2;
    world.driver().SetInputScript([=](std::int64_t f, engine::InputState& in) {
        in.SetKey(KeyCode::UpArrow, f < 3 || f >= gas);
        in.SetKey(KeyCode::DownArrow, f >= tap && f < gas);
    });
    RunTo(world, Frames(0.6));
    EXPECT_EQ(car->data.Get(KzDChannel::Vehicle, KzDVehicle::GearboxMode),
              static_cast<int32_t>(KzCGearbox::AutomaticGear::D));
    EXPECT_EQ(Gear(*car), 1);  // the first decision is not delayed

    RunTo(world, tap - 1);
    ASSERT_GT(Speed(*car), 0.05f);
    ASSERT_LT(Speed(*car), 0.5f);
    float slowest = Speed(*car);
    for (int i = 0; i < Frames(2.0); ++i) {
        world.driver().RunFrame();
        slowest = std::min(slowest, Speed(*car));
    }
    EXPECT_GT(slowest, 0.0f);
    EXPECT_EQ(Gear(*car), 1);
    EXPECT_GT(Speed(*car), 2.0f);
}

// The engine may stall; the brake is held (as a brake: ThrottleAndBrake mode) and first gear put
// in with the number key, so the clutch pulls the engine down. Or the ignition is switched off in
// gear against the brakes. Either way the engine comes to rest at 0 rpm at once, and the torque
// left between the stopped engine and the braked wheels dies away.
TEST(WholeCarDrivetrain, StoppedEngineAgainstHeldBrakesRestsAtZeroRpm) {
    struct Case {
        const char* what;
        KzCEngine::ClutchType clutch;
        bool ignitionOff;  // switch off (Right Ctrl + K) instead of stalling
    };
    const Case cases[] = {
        {"clutch pack, stalled", KzCEngine::ClutchType::ClutchPack, false},
        {"lock ratio, stalled", KzCEngine::ClutchType::LockRatio, false},
        {"clutch pack, ignition off", KzCEngine::ClutchType::ClutchPack, true},
        {"lock ratio, ignition off", KzCEngine::ClutchType::LockRatio, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VehicleWorld world;
        world.CreateFloor();
        engine::GameObject* object = world.CreateCar();
        auto* car = object->GetComponent<KzVehicleController>();
        object->GetComponent<KzStandardInput>()->throttleAndBrakeMode =
            KzStandardInput::ThrottleAndBrakeMode::ThrottleAndBrake;
        car->clutch->type = c.clutch;
        car->gearbox->autoShift = false;
        world.Simulate(1.0);  // running at idle
        car->engine->canStall = true;
        const std::int64_t start = world.engine().frames();
        const bool off = c.ignitionOff;
        world.driver().SetInputScript([=](std::int64_t f, engine::InputState& in) {
            in.SetKey(KeyCode::DownArrow, true);
            in.SetKey(KeyCode::Alpha1, f == start + 10);
            in.SetKey(KeyCode::RightControl, off && f >= start + 10 && f < start + 20);
            in.SetKey(KeyCode::K, off && f >= start + 12 && f < start + 16);
        });
        world.Simulate(1.5);  // pulled down and stopped
        ASSERT_EQ(Gear(*car), 1);
        ASSERT_EQ(car->data.Get(KzDChannel::StdInput, KzDStdInput::Key), off ? -1 : 0);
        // At rest from now on; the torque the stop left in the driveline, over the last second.
        float fastest = 0.0f, clutchTorque = 0.0f;
        for (int i = 0; i < Frames(7.0); ++i) {
            world.driver().RunFrame();
            fastest = std::max(fastest, std::fabs(car->engineBlock()->sensorRpm()));
            if (i >= Frames(6.0))
                clutchTorque = std::max(clutchTorque, std::fabs(car->engineBlock()->sensorOutputTorque()));
        }
        EXPECT_LT(fastest, 0.01f);
        EXPECT_LT(clutchTorque, 2.0f);
    }
}

// --- Traction: wheels on ice, by differential type and drive layout ---

using Diff = KzCDifferential::Type;
using Axles = KzTransmission::DrivenAxles;
using Two = KzTransmission::TwoAxlesConfig;

constexpr int FL = 0, FR = 1, RL = 2, RR = 3;

struct TractionCase {
    const char* what;
    Axles driven;    // SingleAxle drives the rear axle
    Two layout;      // with two driven axles
    Diff axle;       // the side-to-side differentials
    Diff center;     // the center differential, where the layout has one
    float splitter;  // the torque splitter's stiffness, where the layout has one
    std::vector<int> onIce;
    bool drivesOff;
};

/// A tyre without grip: its wheel stands on a frictionless patch wherever it goes.
std::shared_ptr<KzTireFriction> Ice() {
    auto ice = std::make_shared<KzTireFriction>(KzTireFriction::Type::Constant);
    ice->settings.adherent = engine::Vector2(0.5f, 0.0f);
    ice->SetupFrictionCurves();
    return ice;
}

// Full throttle for 10 s from rest. A car that drives off passes 2 m/s; one that cannot only
// creeps from the moment the free wheels spin up (under 1.5 m/s). A car may spin round when one
// side alone pushes: its ground speed still tells whether it got going.
TEST(WholeCarDrivetrain, WheelsOnIceDriveOffAsTheLayoutPromises) {
    constexpr Axles Rear = Axles::SingleAxle, Both = Axles::TwoAxles;
    constexpr Two Center = Two::CenterDifferential, Split = Two::TorqueSplitter, Linked = Two::LinkedSides;
    constexpr Diff Open = Diff::Open, Locked = Diff::Locked, Viscous = Diff::Viscous, Pack = Diff::ClutchPack,
                   Bias = Diff::TorqueBias;
    const float S = 0.5f;  // the vehicle's splitter stiffness
    const TractionCase cases[] = {
        // Rear drive, one rear wheel on ice: a differential that locks to some degree drives off.
        {"rear, open, RL on ice: the free wheel takes it all", Rear, Split, Open, Locked, S, {RL}, false},
        {"rear, locked, RL on ice", Rear, Split, Locked, Locked, S, {RL}, true},
        {"rear, viscous, RL on ice", Rear, Split, Viscous, Locked, S, {RL}, true},
        {"rear, clutch pack, RL on ice: its preload drives", Rear, Split, Pack, Locked, S, {RL}, true},
        {"rear, torque bias, RL on ice: no reaction to bias against", Rear, Split, Bias, Locked, S, {RL}, false},
        // Rear drive, the whole rear axle on ice: nothing drives.
        {"rear, locked, rear axle on ice", Rear, Split, Locked, Locked, S, {RL, RR}, false},
        // Center differential: open, it loses everything to a slipping axle; locked, one axle is enough.
        {"center open, axles open, RL on ice", Both, Center, Open, Open, S, {RL}, false},
        {"center open, axles locked, RL on ice", Both, Center, Locked, Open, S, {RL}, true},
        {"center open, axles locked, rear axle on ice", Both, Center, Locked, Open, S, {RL, RR}, false},
        {"center locked, axles open, RL on ice", Both, Center, Open, Locked, S, {RL}, true},
        {"center locked, axles open, rear axle on ice", Both, Center, Open, Locked, S, {RL, RR}, true},
        {"center locked, axles open, one wheel of each axle on ice", Both, Center, Open, Locked, S, {FL, RL}, false},
        {"center viscous, axles open, rear axle on ice", Both, Center, Open, Viscous, S, {RL, RR}, true},
        // Torque splitter: the rear axle is driven directly, the front one through the coupling.
        {"splitter 0.5, rear axle on ice: the coupling drives the front", Both, Split, Open, Locked, S, {RL, RR}, true},
        {"splitter 0.5, front axle on ice", Both, Split, Open, Locked, S, {FL, FR}, true},
        {"splitter 0, rear axle on ice: the front is never driven", Both, Split, Open, Locked, 0.0f, {RL, RR}, false},
        {"splitter 0, front axle on ice", Both, Split, Open, Locked, 0.0f, {FL, FR}, true},
        // Linked sides: each side's wheels turn together; the axle differential divides the sides.
        {"linked, open, RL on ice: FL still grips for the left side", Both, Linked, Open, Locked, S, {RL}, true},
        {"linked, open, rear axle on ice", Both, Linked, Open, Locked, S, {RL, RR}, true},
        {"linked, open, left side on ice", Both, Linked, Open, Locked, S, {FL, RL}, false},
        {"linked, locked, left side on ice", Both, Linked, Locked, Locked, S, {FL, RL}, true},
    };
    for (const TractionCase& c : cases) {
        SCOPED_TRACE(c.what);
        VehicleWorld world;
        world.CreateFloor();
        engine::GameObject* object = world.CreateCar();
        auto* car = object->GetComponent<KzVehicleController>();
        car->enabled = false;  // the layout is built when the vehicle is enabled
        car->transmission->drivenAxles = c.driven;
        car->transmission->twoDrivenAxlesConfig = c.layout;
        car->differential->type = c.axle;
        car->centerDifferential->type = c.center;
        car->torqueSplitter->stiffness = c.splitter;
        car->enabled = true;
        ASSERT_TRUE(car->enabled);
        const auto ice = Ice();
        for (int w : c.onIce) car->wheels()[static_cast<size_t>(w)]->tireFriction = ice;

        world.driver().SetInputScript([](std::int64_t, engine::InputState& in) { in.SetKey(KeyCode::UpArrow, true); });
        auto* body = object->GetComponent<engine::Rigidbody>();
        float fastest = 0.0f;
        for (int i = 0; i < Frames(10.0); ++i) {
            world.driver().RunFrame();
            const engine::Vector3 v = body->velocity();
            fastest = std::max(fastest, engine::Vector2(v.x, v.z).magnitude());
        }
        if (c.drivesOff)
            EXPECT_GT(fastest, 2.0f);
        else
            EXPECT_LT(fastest, 1.5f);
    }
}

}  // namespace
}  // namespace vehicle
