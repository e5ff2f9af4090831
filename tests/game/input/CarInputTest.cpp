// CarInput's driving rules on the data bus, and the touch wheel's maths.

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Debug.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/platform/HeadlessDriver.h"
#include "engine/store/PlayerPrefs.h"
#include "game/input/CarInput.h"
#include "game/input/DebugInfo.h"
#include "game/input/SteeringWheel.h"
#include "game/input/WheelMath.h"
#include "game/proving/TestCar.h"
#include "vehicle/components/KzVehicleBase.h"

#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <cmath>

namespace game {
namespace {

using vehicle::KzDataBus;
using vehicle::KzDChannel;
using vehicle::KzDStdInput;
using vehicle::KzDVehicle;

// Checks the driving input at three depths: rules read straight off the bus, a car driven through
// simulated seconds, and the wheel's angle maths called on plain floats. This world puts a car on
// a floor and adds CarInput to it. Step writes a chosen speed and gear to the bus and runs one
// CarInput update, and Bus reads back what that update left for the vehicle. Pedal, steering and
// gear calls change CarInput's state, so pedals and steering must be set before the Step that is
// to show them.
struct CarInputWorld {
    engine::Engine engine;
    engine::HeadlessDriver driver{engine};
    engine::GameObject* car = nullptr;
    CarInput* input = nullptr;
    vehicle::KzVehicleBase* vehicle = nullptr;
    CarInputWorld() {
        engine::Physics::Install(engine);
        auto* floor = engine::GameObject::Create("Floor");
        // The box is 2 high and centred at -1, so its top lies at y = 0 and the car's rest height
        // counts from there.
        floor->transform().SetPosition(engine::Vector3(0, -1, 0));
        floor->AddComponent<engine::BoxCollider>()->size = engine::Vector3(400, 2, 400);
        TestCar::Options o;
        // With the car's own keyboard input off, the pedal and steering values on the bus come
        // from CarInput.
        o.keyboardInput = false;
        car = TestCar::Spawn(o, engine::Vector3(0, TestCar::RestHeight, 0), engine::Quaternion::identity());
        // CarInput looks for its vehicle as soon as it is added, so the car has to be spawned
        // first.
        input = car->AddComponent<CarInput>();
        vehicle = car->GetComponent<vehicle::KzVehicleBase>();
    }
    // One physics step of CarInput with the car's state on the bus as given.
    void Step(float speed, int gear) {
        vehicle->data.Set(KzDChannel::Vehicle, KzDVehicle::Speed, KzDataBus::EncodeState(speed));
        vehicle->data.Set(KzDChannel::Vehicle, KzDVehicle::GearboxGear, gear);
        // Called directly instead of through the driver, so no physics runs in between to replace
        // the speed and gear just written.
        input->FixedUpdate();
    }
    // Standard inputs use a different encoding from vehicle state such as speed. Gears and the key
    // slot are plain integers and are read without decoding.
    float Bus(int slot) const { return KzDataBus::DecodeInput(vehicle->data.Get(KzDChannel::StdInput, slot)); }
};

// Gas against the direction of travel must stop the car first. In gear -1 at speed 0.5 it gives
// throttle 0 and brake 1, while at -0.5 it gives throttle 1 and brake 0. A speed of 0.005 already
// counts as standing, so the car can pull away in reverse.
TEST(CarInput, ThrottleAndBrakeRules) {
    struct Case {
        bool gas, brake;
        float speed;
        int gear;
        float throttle, brakeOut;
        const char* what;
    } cases[] = {
        {false, false, 0.0f, 1, 0, 0, "nothing held"},
        {false, true, 5.0f, 1, 0, 1, "brake"},
        {true, true, 5.0f, 2, 1, 0, "brake while the gas is held has no effect"},
        {true, false, -0.5f, 1, 1, 1, "rolling back in a forward gear: throttle and brake"},
        {true, false, -0.5f, 0, 1, 1, "rolling back in neutral: the same"},
        {true, false, 0.5f, -1, 0, 1, "rolling forward in reverse: brake only"},
        {true, false, -0.5f, -1, 1, 0, "reversing: throttle"},
        {true, false, 0.005f, -1, 1, 0, "nearly still: throttle"},
    };
    for (const Case& c : cases) {
        // A new world for each case, so that a pedal held in one row cannot leak into the next.
        CarInputWorld w;
        if (c.gas) w.input->GasDown();
        if (c.brake) w.input->BrakeDown();
        // The same steering in each row shows that the pedal rules leave it alone.
        w.input->Steer(-0.25f);
        w.Step(c.speed, c.gear);
        EXPECT_FLOAT_EQ(w.Bus(KzDStdInput::Throttle), c.throttle) << c.what;
        EXPECT_FLOAT_EQ(w.Bus(KzDStdInput::Brake), c.brakeOut) << c.what;
        EXPECT_FLOAT_EQ(w.Bus(KzDStdInput::Steer), -0.25f) << c.what;
        EXPECT_EQ(w.vehicle->data.Get(KzDChannel::StdInput, KzDStdInput::Key), 0) << c.what;
    }
}

// The limit for engaging reverse includes 0.5: a request at 0.6 is ignored and leaves gear at 0.
// Gear 0 here means forward, not neutral.
TEST(CarInput, ReverseOnlyAtAStandstill) {
    CarInputWorld w;
    w.Step(0.6f, 1);
    w.input->Gear();  // too fast for reverse
    EXPECT_EQ(w.input->gear, 0);
    w.Step(0.5f, 1);
    w.input->Gear();
    EXPECT_EQ(w.input->gear, -1);
    // No Step has run since the button, so Gear itself puts the new gear on the bus.
    EXPECT_EQ(w.vehicle->data.Get(KzDChannel::StdInput, KzDStdInput::ManualGear), -1);
    w.Step(8.0f, -1);
    w.input->Gear();  // back to forward at any speed
    EXPECT_EQ(w.input->gear, 0);
    EXPECT_EQ(w.vehicle->data.Get(KzDChannel::StdInput, KzDStdInput::ManualGear), 0);
    w.input->Handbrake();
    w.Step(0.0f, 0);
    EXPECT_FLOAT_EQ(w.Bus(KzDStdInput::Handbrake), 1.0f);
    // 7 is neither on nor off; the toggle must turn such a value into 0 rather than count on from
    // it.
    w.input->handBrake = 7;
    w.input->Handbrake();
    EXPECT_EQ(w.input->handBrake, 0);
}

TEST(CarInput, WithoutAVehicleItDisablesItself) {
    engine::Engine engine;
    // The capture must exist before the component is added, because the error is logged during
    // AddComponent.
    engine::LogCapture log;
    auto* input = engine::GameObject::Create("NoCar")->AddComponent<CarInput>();
    EXPECT_FALSE(input->enabled);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "CarInput requires a KzVehicleBase"));
}

TEST(CarInput, DrivesTheCarForwardAndBack) {
    CarInputWorld w;
    w.input->GasDown();
    w.driver.RunSeconds(3.0);
    const float forward = w.car->transform().position().z;
    EXPECT_GT(forward, 3.0f);
    w.input->GasUp();
    w.input->BrakeDown();
    // Braking has to bring the speed down to 0.5 or less, or the Gear call below would be refused.
    w.driver.RunSeconds(4.0);
    w.input->BrakeUp();
    w.input->Gear();
    EXPECT_EQ(w.input->gear, -1);
    w.input->GasDown();
    w.driver.RunSeconds(3.0);
    // The car rolled on past this mark while braking, so reversing has to make up that distance
    // too.
    EXPECT_LT(w.car->transform().position().z, forward);
}

TEST(WheelMath, FullCircleTurnsThreeSixtyAndStopsAtTheLimit) {
    const engine::Vector2 center(500, 500);
    // From just right of the top round to the same point, in steps of half a degree (the turn
    // between two samples on either side of the top or bottom is lost, so it ends a degree short).
    float angle = 0, temp = 0.25f, fresh = 0;
    float unlimited = 0, temp2 = temp, fresh2 = 0;
    for (int i = 1; i <= 720; ++i) {
        // The quarter degree keeps samples off the exact top and bottom: they run from 0.75 to
        // 360.25 degrees.
        const float a = (static_cast<float>(i) * 0.5f + 0.25f) * 3.14159265f / 180.0f;
        // Clockwise on screen (y up): from the top toward the right.
        const engine::Vector2 touch = center + engine::Vector2(100 * std::sin(a), 100 * std::cos(a));
        WheelMath::Hold(angle, temp, fresh, touch, center, 5.0f, 300.0f);
        WheelMath::Hold(unlimited, temp2, fresh2, touch, center, 5.0f, 10000.0f);
    }
    // 720 steps of 0.5 make 360, less the two lost at top and bottom: 359, hence the tolerance of
    // just over 1.
    EXPECT_NEAR(unlimited, 360.0f, 1.01f);
    // The same touches go on for about 60 degrees past the limit, and the angle must stay at 300.
    EXPECT_FLOAT_EQ(angle, 300.0f);
    EXPECT_FLOAT_EQ(angle / 300.0f, 1.0f);
}

TEST(WheelMath, DeadZoneAndRelease) {
    const engine::Vector2 center(0, 0);
    float angle = 10, temp = 0, fresh = 0;
    // The touch is 4 units to the right of the centre, which is 90 degrees clockwise from the top.
    WheelMath::Hold(angle, temp, fresh, engine::Vector2(4, 0), center, 5.0f, 300.0f);
    EXPECT_FLOAT_EQ(angle, 10.0f);  // within 5 units: no turn
    EXPECT_FLOAT_EQ(temp, 90.0f);   // but the direction follows
    float released = 30.0f;
    // 30 is less than one step of 50, so the angle lands on 0 instead of swinging to -20.
    EXPECT_TRUE(WheelMath::Release(released, 50.0f));  // snaps to 0 in one frame
    EXPECT_FLOAT_EQ(released, 0.0f);
    released = 120.0f;
    EXPECT_FALSE(WheelMath::Release(released, 50.0f));
    EXPECT_FLOAT_EQ(released, 70.0f);
    // True marks only the frame in which the wheel arrives; one already at 0 reports false.
    EXPECT_FALSE(WheelMath::Release(released = 0.0f, 50.0f));
}

TEST(SteeringWheel, ReturnsAtItsDefaultSpeedAndReportsInDebugInfo) {
    engine::Engine engine;
    engine::HeadlessDriver driver(engine);
    engine::PlayerPrefs::Install(nullptr);
    auto* go = engine::GameObject::Create("Wheel");
    auto* wheel = go->AddComponent<SteeringWheel>();
    auto* info = go->AddComponent<DebugInfo>();
    info->steeringWheelController = wheel;
    info->debugText = engine::GameObject::Create("Text")->AddComponent<engine::Text>();
    wheel->maxAngle = 300.0f;
    // The first frame gives the wheel its return speed, which the steps below rely on.
    driver.RunFrame();
    EXPECT_FLOAT_EQ(wheel->wheelFreeSpeed, 50.0f);
    wheel->wheelAngle = 160.0f;
    driver.RunFrame();
    EXPECT_FLOAT_EQ(wheel->wheelAngle, 110.0f);
    driver.RunFrame();
    // The second return step takes 110 to 60, and 60 / 300 gives the input value 0.20. The text
    // already shows the angle from this same frame.
    EXPECT_EQ(info->debugText->text, "Input value: 0.20  Angle value: 60");
    engine::PlayerPrefs::SetInt("Control", 3);
    wheel->CheckControl();
    EXPECT_FALSE(wheel->enabled);
    engine::PlayerPrefs::Install(nullptr);
}

}  // namespace
}  // namespace game
