// KzStandardInput: keyboard driving through the named axes, including braking into reverse at
// a standstill, the handbrake lock and the reset key.

#include "VehicleFixture.h"

#include "engine/core/Debug.h"
#include "engine/input/InputState.h"
#include "engine/input/KeyCode.h"
#include "vehicle/components/KzStandardInput.h"
#include "vehicle/components/KzVehicleController.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vehicle {
namespace {

using engine::KeyCode;
using engine::Vector3;
using testing::VehicleWorld;

int32_t StdInput(const KzVehicleBase& v, int32_t slot) { return v.data.Get(KzDChannel::StdInput, slot); }

TEST(KzStandardInput, WithoutVehicleReportsAndDisablesItself)
{
    VehicleWorld world;
    engine::LogCapture log;
    auto* input = engine::GameObject::Create("Lonely")->AddComponent<KzStandardInput>();
    EXPECT_EQ(log.Count(engine::LogLevel::Error,
                        "KzStandardInput requires a KzVehicleBase-derived component such as KzVehicleController"),
              1u);
    EXPECT_FALSE(input->enabled);
}

TEST(KzStandardInput, BrakingAtStandstillDrivesBackwards)
{
    VehicleWorld world;
    world.CreateFloor();
    auto* vehicle = world.CreateCar()->GetComponent<KzVehicleController>();
    world.Simulate(1.0);  // engine running at idle
    ASSERT_EQ(vehicle->data.Get(KzDChannel::Vehicle, KzDVehicle::EngineWorking), 1);

    world.driver().SetInputScript([](std::int64_t, engine::InputState& in) { in.SetKey(KeyCode::DownArrow, true); });
    world.Simulate(1.0);
    EXPECT_EQ(StdInput(*vehicle, KzDStdInput::ManualGear), -1);  // reverse (the manual box keeps its selector at M)
    EXPECT_GT(StdInput(*vehicle, KzDStdInput::Throttle), 9000);    // the brake pedal works as throttle
    EXPECT_EQ(StdInput(*vehicle, KzDStdInput::Brake), 0);
    world.Simulate(4.0);
    EXPECT_EQ(vehicle->data.Get(KzDChannel::Vehicle, KzDVehicle::GearboxGear), -1);
    EXPECT_LT(KzDataBus::DecodeState(vehicle->data.Get(KzDChannel::Vehicle, KzDVehicle::Speed)), -1.0f);
}

TEST(KzStandardInput, CtrlAndHandbrakeButtonLockTheHandbrake)
{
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

TEST(KzStandardInput, ResetKeyPutsAFlippedCarBackOnItsWheels)
{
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

TEST(KzStandardInput, ResetWhileDrivingLeavesTheCarWithoutSpin)
{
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
