// KzStandardInput: keyboard driving through the named axes, including braking into reverse at
// a standstill, the handbrake lock and the reset key.

#include "VehicleFixture.h"

#include "engine/core/Debug.h"
#include "engine/input/InputState.h"
#include "engine/input/KeyCode.h"
#include "vehicle/components/KzStandardInput.h"
#include "vehicle/components/KzVehicleController.h"
#include "vehicle/sim/KzCGearbox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

namespace vehicle {
namespace {

using engine::KeyCode;
using engine::Vector3;
using testing::VehicleWorld;

int32_t StdInput(const KzVehicleBase& v, int32_t slot) { return v.data.Get(KzDChannel::StdInput, slot); }

constexpr int32_t Selector(KzCGearbox::AutomaticGear g) { return static_cast<int32_t>(g); }

// --- Keys per frame -> bus values ---

struct Hold {
    std::vector<KeyCode> keys;  // held through these frames
    int frames;
};
struct Slot {
    KzDChannel channel;
    int32_t slot;
    int32_t value;
};
struct KeyRow {
    const char* what;
    std::vector<Hold> script;
    std::vector<Slot> expected;  // read after the script's last frame
    KzStandardInput::ThrottleAndBrakeMode mode = KzStandardInput::ThrottleAndBrakeMode::AutoForwardAndReverse;
    KzCGearbox::Type gearbox = KzCGearbox::Type::Manual;
};

Slot In(int32_t slot, int32_t value) { return {KzDChannel::StdInput, slot, value}; }

// The car stands with its engine running at idle; then the row's keys are held frame by frame (one
// physics step each). Gear keys write their request after the frame's physics step, so a request
// reads as written until the gearbox takes it in the next step. Analog values are read after the
// axis smoothing has settled.
TEST(KzStandardInput, KeysPerFrameBecomeTheseBusValues) {
    using G = KzCGearbox::AutomaticGear;
    using S = KzDStdInput;
    using K = KeyCode;
    const auto ThrottleAndBrake = KzStandardInput::ThrottleAndBrakeMode::ThrottleAndBrake;
    const auto Manual = KzCGearbox::Type::Manual;
    const auto Automatic = KzCGearbox::Type::Automatic;
    const int settle = 25;  // 0.5 s
    const std::vector<KeyRow> rows = {
        // Number keys ask for that manual gear; the gearbox clamps 8 to its 5 gears in the next step.
        {"3", {{{K::Alpha3}, 1}}, {In(S::ManualGear, 3)}},
        {"8", {{{K::Alpha8}, 1}}, {In(S::ManualGear, 8)}},
        {"8, then a step", {{{K::Alpha8}, 1}, {{}, 1}}, {In(S::ManualGear, 5)}},
        // N and R ask for neutral and reverse in both kinds of box.
        {"N", {{{K::N}, 1}}, {In(S::ManualGear, 0), In(S::AutomaticGear, Selector(G::N))}},
        {"R", {{{K::R}, 1}}, {In(S::ManualGear, -1), In(S::AutomaticGear, Selector(G::R))}},
        // The gear-shift button (Left Alt) adds one shift; the mode button (Left Shift) steps the
        // selector request from M to P.
        {"Left Alt", {{{K::LeftAlt}, 1}}, {In(S::GearShift, 1)}},
        {"Left Shift", {{{K::LeftShift}, 1}}, {In(S::AutomaticGear, Selector(G::P))}},
        // Ignition: K from on turns the starter, releasing it returns to on; Ctrl + K switches off,
        // and K alone after that switches on again without the starter.
        {"K", {{{K::K}, 1}}, {In(S::Key, 1)}},
        {"K, released", {{{K::K}, 3}, {{}, 1}}, {In(S::Key, 0)}},
        {"Right Ctrl + K", {{{K::RightControl, K::K}, 1}}, {In(S::Key, -1)}},
        {"Right Ctrl + K, released, K", {{{K::RightControl, K::K}, 1}, {{}, 1}, {{K::K}, 2}}, {In(S::Key, 0)}},
        // Pedals in AutoForwardAndReverse: gas at a standstill asks for first and D; the brake at a
        // standstill asks for reverse and works as throttle.
        {"Up, automatic",
         {{{K::UpArrow}, settle}},
         {In(S::Throttle, 10000),
          In(S::Brake, 0),
          In(S::AutomaticGear, Selector(G::D)),
          {KzDChannel::Vehicle, KzDVehicle::GearboxMode, Selector(G::D)}},
         KzStandardInput::ThrottleAndBrakeMode::AutoForwardAndReverse,
         Automatic},
        {"Up, manual", {{{K::UpArrow}, settle}}, {In(S::Throttle, 10000), In(S::ManualGear, 1)}},
        {"Down, automatic",
         {{{K::DownArrow}, settle}},
         {In(S::Throttle, 10000), In(S::Brake, 0), In(S::AutomaticGear, Selector(G::R))},
         KzStandardInput::ThrottleAndBrakeMode::AutoForwardAndReverse,
         Automatic},
        {"Down, manual", {{{K::DownArrow}, settle}}, {In(S::Throttle, 10000), In(S::Brake, 0), In(S::ManualGear, -1)}},
        // ThrottleAndBrake: the brake only brakes.
        {"Down, ThrottleAndBrake",
         {{{K::DownArrow}, settle}},
         {In(S::Throttle, 0), In(S::Brake, 10000), In(S::ManualGear, 0)},
         ThrottleAndBrake,
         Manual},
        {"Up, ThrottleAndBrake",
         {{{K::UpArrow}, settle}},
         {In(S::Throttle, 10000), In(S::Brake, 0)},
         ThrottleAndBrake,
         Manual},
        // Steering, clutch (Left Ctrl), and the handbrake, which also presses the clutch and frees
        // the front-to-rear coupling.
        {"Left", {{{K::LeftArrow}, settle}}, {In(S::Steer, -10000)}},
        {"Right", {{{K::RightArrow}, settle}}, {In(S::Steer, 10000)}},
        {"Left Ctrl", {{{K::LeftControl}, settle}}, {In(S::Clutch, 10000), In(S::Handbrake, 0)}},
        {"Space",
         {{{K::Space}, settle}},
         {In(S::Handbrake, 10000), In(S::Clutch, 10000), {KzDChannel::Settings, KzDSettings::TransmissionLock, 2}}},
        {"Space, released",
         {{{K::Space}, settle}, {{}, settle}},
         {In(S::Handbrake, 0), In(S::Clutch, 0), {KzDChannel::Settings, KzDSettings::TransmissionLock, 0}}},
    };
    for (const KeyRow& row : rows) {
        SCOPED_TRACE(row.what);
        VehicleWorld world;
        world.CreateFloor();
        engine::GameObject* car = world.CreateCar();
        auto* vehicle = car->GetComponent<KzVehicleController>();
        vehicle->gearbox->type = row.gearbox;
        car->GetComponent<KzStandardInput>()->throttleAndBrakeMode = row.mode;
        world.Simulate(1.0);
        ASSERT_EQ(vehicle->data.Get(KzDChannel::Vehicle, KzDVehicle::EngineWorking), 1);

        std::vector<std::vector<KeyCode>> frames;
        for (const Hold& h : row.script) frames.insert(frames.end(), static_cast<size_t>(h.frames), h.keys);
        const std::int64_t first = world.engine().frames() + 1;
        world.driver().SetInputScript([&frames, first](std::int64_t f, engine::InputState& in) {
            in.ReleaseAllKeys();
            const std::int64_t i = f - first;
            if (i >= 0 && i < static_cast<std::int64_t>(frames.size()))
                for (KeyCode k : frames[static_cast<size_t>(i)]) in.SetKey(k, true);
        });
        world.driver().RunFrames(static_cast<std::int64_t>(frames.size()));
        for (const Slot& e : row.expected)
            EXPECT_EQ(vehicle->data.Get(e.channel, e.slot), e.value)
                << "channel " << static_cast<int>(e.channel) << " slot " << e.slot;
    }
}

TEST(KzStandardInput, WithoutVehicleReportsAndDisablesItself) {
    VehicleWorld world;
    engine::LogCapture log;
    auto* input = engine::GameObject::Create("Lonely")->AddComponent<KzStandardInput>();
    EXPECT_EQ(log.Count(engine::LogLevel::Error,
                        "KzStandardInput requires a KzVehicleBase-derived component such as KzVehicleController"),
              1u);
    EXPECT_FALSE(input->enabled);
}

TEST(KzStandardInput, BrakingAtStandstillDrivesBackwards) {
    VehicleWorld world;
    world.CreateFloor();
    auto* vehicle = world.CreateCar()->GetComponent<KzVehicleController>();
    world.Simulate(1.0);  // engine running at idle
    ASSERT_EQ(vehicle->data.Get(KzDChannel::Vehicle, KzDVehicle::EngineWorking), 1);

    world.driver().SetInputScript([](std::int64_t, engine::InputState& in) { in.SetKey(KeyCode::DownArrow, true); });
    world.Simulate(1.0);
    EXPECT_EQ(StdInput(*vehicle, KzDStdInput::ManualGear), -1);  // reverse (the manual box keeps its selector at M)
    EXPECT_GT(StdInput(*vehicle, KzDStdInput::Throttle), 9000);  // the brake pedal works as throttle
    EXPECT_EQ(StdInput(*vehicle, KzDStdInput::Brake), 0);
    world.Simulate(4.0);
    EXPECT_EQ(vehicle->data.Get(KzDChannel::Vehicle, KzDVehicle::GearboxGear), -1);
    EXPECT_LT(KzDataBus::DecodeState(vehicle->data.Get(KzDChannel::Vehicle, KzDVehicle::Speed)), -1.0f);
}

TEST(KzStandardInput, CtrlAndHandbrakeButtonLockTheHandbrake) {
    VehicleWorld world;
    world.CreateFloor();
    engine::GameObject* car = world.CreateCar();
    auto* vehicle = car->GetComponent<KzVehicleController>();
    auto* input = car->GetComponent<KzStandardInput>();
    world.driver().SetInputScript([](std::int64_t frame, engine::InputState& in) {
        in.SetKey(KeyCode::LeftControl, frame >= 10 && frame < 20);
        in.SetKey(KeyCode::Space, frame >= 12 && frame < 14);
    });
    world.Simulate(1.0);
    EXPECT_TRUE(input->handbrakeLocked());
    EXPECT_EQ(StdInput(*vehicle, KzDStdInput::Handbrake), 10000);
    EXPECT_EQ(StdInput(*vehicle, KzDStdInput::Brake), 10000);
}

TEST(KzStandardInput, ResetKeyPutsAFlippedCarBackOnItsWheels) {
    VehicleWorld world;
    world.CreateFloor();
    engine::GameObject* car = world.CreateCar({}, Vector3(0.0f, 2.5f, 0.0f));
    auto* rb = car->GetComponent<engine::Rigidbody>();
    // Upside down, heading 30°.
    rb->SetRotation(engine::Quaternion::Euler(0.0f, 30.0f, 180.0f));
    world.Simulate(3.0);
    ASSERT_LT((rb->rotation() * Vector3::up()).y, -0.9f);
    const Vector3 before = rb->position();

    const std::int64_t pressFrame = world.engine().frames() + 1;
    world.driver().SetInputScript(
        [pressFrame](std::int64_t frame, engine::InputState& in) { in.SetKey(KeyCode::Return, frame == pressFrame); });
    world.driver().RunFrame();  // the key goes down (read in the frame's update)
    world.driver().RunFrame();  // the reset runs in the next physics step
    EXPECT_NEAR((rb->rotation() * Vector3::up()).y, 1.0f, 1e-3f);
    EXPECT_NEAR(Vector3::Heading(rb->rotation() * Vector3::forward()), 30.0f, 1.0f);
    EXPECT_NEAR(rb->position().y, before.y + 1.6f, 0.05f);
    EXPECT_LT(rb->velocity().magnitude(), 0.3f);  // one step of falling since the reset

    world.driver().SetInputScript({});
    world.Simulate(3.0);  // falls onto its wheels and stands
    EXPECT_EQ(car->GetComponent<KzVehicleController>()->wheelsState()[0].grounded, true);
    EXPECT_GT((rb->rotation() * Vector3::up()).y, 0.99f);
}

TEST(KzStandardInput, ResetWhileDrivingLeavesTheCarWithoutSpin) {
    // Turning at 12 m/s, the tyres push hard sideways. The reset moves the body before any tyre
    // force of that step is applied, and the ground contacts of the old place are not used.
    VehicleWorld world;
    world.CreateFloor();
    engine::GameObject* car = world.CreateCar();
    auto* rb = car->GetComponent<engine::Rigidbody>();
    world.driver().SetInputScript([](std::int64_t frame, engine::InputState& in) {
        in.SetKey(KeyCode::UpArrow, true);
        in.SetKey(KeyCode::RightArrow, frame > 200);
        in.SetKey(KeyCode::Return, frame == 300);
    });
    world.driver().RunFrames(300);
    ASSERT_GT(rb->velocity().magnitude(), 8.0f);
    ASSERT_GT(std::fabs(rb->angularVelocity().y), 0.2f);
    world.driver().RunFrame();  // the reset's physics step
    EXPECT_LT(rb->angularVelocity().magnitude(), 1e-3f);
    EXPECT_NEAR(rb->velocity().y, -9.81f * 0.02f, 0.01f);  // one step of falling, nothing else
    EXPECT_NEAR(Vector3(rb->velocity().x, 0.0f, rb->velocity().z).magnitude(), 0.0f, 0.01f);
}

}  // namespace
}  // namespace vehicle
