// KzVehicleController and KzWheelCollider on a standing test car: what the bus reports, a car
// without powertrain, settings that act from the next step, and the visual wheel placement.

#include "VehicleFixture.h"

#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "vehicle/components/KzVehicleController.h"
#include "vehicle/components/KzWheelCollider.h"

#include <gtest/gtest.h>

namespace vehicle {
namespace {

using engine::Vector3;
using testing::VehicleWorld;

TEST(KzVehicleController, StandingCarPublishesIdleEngineInNeutral) {
    VehicleWorld world;
    world.CreateFloor();
    auto* vehicle = world.CreateCar()->GetComponent<KzVehicleController>();
    world.Simulate(2.0);
    const auto state = vehicle->data.Get(KzDChannel::Vehicle);
    EXPECT_EQ(state[KzDVehicle::EngineWorking], 1);
    EXPECT_EQ(state[KzDVehicle::EngineStalled], 0);
    EXPECT_NEAR(KzDataBus::DecodeState(state[KzDVehicle::EngineRpm]), 1000.0f, 100.0f);
    EXPECT_EQ(state[KzDVehicle::GearboxGear], 0);
    EXPECT_EQ(state[KzDVehicle::GearboxMode], 0);  // M
    EXPECT_NEAR(KzDataBus::DecodeState(state[KzDVehicle::Speed]), 0.0f, 0.01f);
}

TEST(KzVehicleController, TestCarTemplateLoadsByPath) {
    VehicleWorld world;
    world.CreateFloor();
    game::TestCar::Register();
    const auto templ = engine::Resources::Load<engine::Template>("Proving/TestCar");
    ASSERT_NE(templ, nullptr);
    engine::GameObject* car =
        engine::Instantiate(templ, Vector3(0.0f, game::TestCar::RestHeight, 0.0f), engine::Quaternion::identity());
    ASSERT_NE(car, nullptr);
    auto* vehicle = car->GetComponent<KzVehicleController>();
    ASSERT_NE(vehicle, nullptr);
    EXPECT_TRUE(vehicle->enabled);
    EXPECT_EQ(vehicle->wheelCount(), 4);
    EXPECT_FLOAT_EQ(car->GetComponent<engine::Rigidbody>()->mass, 1200.0f);
    // The centre of mass sits low in the body: below the body box's middle.
    EXPECT_LT(car->GetComponent<engine::Rigidbody>()->centerOfMass().y, 0.5f);
    ASSERT_NE(car->transform().Find("WheelColliders/WheelRR"), nullptr);
}

TEST(KzVehicleController, WithoutDrivenAxlesTheCarHasNoPowertrain) {
    VehicleWorld world;
    world.CreateFloor();
    game::TestCar::Options options;
    options.keyboardInput = false;
    auto* vehicle = world.CreateCar(options)->GetComponent<KzVehicleController>();
    vehicle->enabled = false;
    vehicle->transmission->drivenAxles = KzTransmission::DrivenAxles::None;
    vehicle->enabled = true;
    ASSERT_TRUE(vehicle->enabled);
    EXPECT_EQ(vehicle->engineBlock(), nullptr);
    EXPECT_EQ(vehicle->gearboxBlock(), nullptr);

    vehicle->data.Set(KzDChannel::StdInput, KzDStdInput::Throttle, 10000);
    vehicle->data.Set(KzDChannel::StdInput, KzDStdInput::Steer, 10000);
    world.Simulate(1.0);
    const auto state = vehicle->data.Get(KzDChannel::Vehicle);
    for (int slot = KzDVehicle::EngineRpm; slot <= KzDVehicle::GearboxMode; ++slot)
        EXPECT_EQ(state[slot], 0) << "slot " << slot;
    EXPECT_NEAR(KzDataBus::DecodeState(state[KzDVehicle::Speed]), 0.0f, 0.01f);  // throttle moves nothing
    EXPECT_FLOAT_EQ(vehicle->wheelsState()[0].steerAngle, 35.0f);                // steering still works
    EXPECT_FLOAT_EQ(vehicle->wheelsState()[2].steerAngle, 0.0f);
}

TEST(KzVehicleController, DrivetrainMessagesReachTheEngineLogAndTheCarRollsFree) {
    // An axle index the car does not have: the transmission reports it through the simulation's
    // log, which the vehicle components route to the engine's log; no drivetrain reaches the
    // wheels, so the car rolls on free wheels.
    VehicleWorld world;
    world.CreateFloor();
    game::TestCar::Options options;
    options.keyboardInput = false;
    auto* vehicle = world.CreateCar(options)->GetComponent<KzVehicleController>();
    vehicle->enabled = false;
    vehicle->transmission->drivenAxles = KzTransmission::DrivenAxles::SingleAxle;
    vehicle->transmission->firstDrivenAxle = 5;
    engine::LogCapture log;
    vehicle->enabled = true;
    EXPECT_EQ(
        log.Count(engine::LogLevel::Error, "Invalid driven axle. Configure Transmission > Axle to a valid axle value."),
        1u);
    EXPECT_TRUE(vehicle->enabled);
    EXPECT_EQ(vehicle->solver().components().size(), 4u);  // the wheels alone

    vehicle->data.Set(KzDChannel::StdInput, KzDStdInput::Throttle, 10000);
    world.Simulate(2.0);
    EXPECT_NEAR(KzDataBus::DecodeState(vehicle->data.Get(KzDChannel::Vehicle, KzDVehicle::Speed)), 0.0f, 0.01f);
}

// Each car makes its drivetrain in its own arena: two cars share nothing, a car disabled and
// enabled again rebuilds in the same place, and a car made where a destroyed one was drives as
// the others do (a block or shaft left pointing into freed or reused memory would show here).
TEST(KzVehicleController, EachCarKeepsItsDrivetrainInItsOwnArenaThroughRebuilds) {
    VehicleWorld world;
    world.CreateFloor();
    game::TestCar::Options options;
    options.keyboardInput = false;
    auto spawn = [&](float x) {
        return world.CreateCar(options, Vector3(x, game::TestCar::RestHeight, 0.0f))
            ->GetComponent<KzVehicleController>();
    };
    KzVehicleController* a = spawn(-6.0f);
    KzVehicleController* b = spawn(0.0f);
    KzVehicleController* doomed = spawn(6.0f);
    auto placedIn = [](const KzVehicleController& owner, const KzVehicleController& v) {
        bool all = v.solver().components().size() > 4;
        for (const KzComponent* block : v.solver().components()) all = all && owner.blockArena().Holds(block);
        return all && owner.blockArena().Holds(v.engineBlock()) && owner.blockArena().Holds(v.brakesUnit());
    };
    EXPECT_TRUE(placedIn(*a, *a));
    EXPECT_TRUE(placedIn(*b, *b));
    EXPECT_FALSE(a->blockArena().Holds(b->engineBlock()));

    const std::size_t used = a->blockArena().used();
    a->SetEnabled(false);
    world.Simulate(0.02);
    a->SetEnabled(true);
    world.Simulate(0.02);
    EXPECT_TRUE(placedIn(*a, *a));
    EXPECT_EQ(a->blockArena().used(), used);  // the old drivetrain is all gone: the new one starts afresh

    engine::Destroy(&doomed->gameObject());
    world.Simulate(0.02);
    KzVehicleController* c = spawn(6.0f);
    EXPECT_TRUE(placedIn(*c, *c));

    // Settled, then full throttle in first for all three: the same drivetrain gives the same speed.
    world.Simulate(2.0);
    for (KzVehicleController* v : {a, b, c}) {
        v->data.Set(KzDChannel::StdInput, KzDStdInput::ManualGear, 1);
        v->data.Set(KzDChannel::StdInput, KzDStdInput::Throttle, 10000);
    }
    world.Simulate(3.0);
    const float speed = b->ForwardSpeed();
    EXPECT_GT(speed, 5.0f);
    EXPECT_NEAR(a->ForwardSpeed(), speed, 0.01f);
    EXPECT_NEAR(c->ForwardSpeed(), speed, 0.01f);
}

TEST(KzWheelCollider, ChangedSuspensionActsFromTheNextStep) {
    VehicleWorld world;
    world.CreateFloor();
    auto* vehicle = world.CreateCar()->GetComponent<KzVehicleController>();
    world.Simulate(1.0);
    KzWheelCollider* wheel = vehicle->axles[0].leftWheel;
    auto* platform = wheel->gameObject().GetComponent<engine::WheelCollider>();
    ASSERT_NE(platform, nullptr);
    EXPECT_FLOAT_EQ(platform->forwardFriction.stiffness, 0.0f);  // the platform wheel makes no tyre force
    EXPECT_FLOAT_EQ(platform->suspensionDistance, 0.25f);

    wheel->suspensionDistance = 0.35f;  // the suspension upgrade
    wheel->springRate = 40000.0f;
    world.driver().RunFrame();
    EXPECT_FLOAT_EQ(platform->suspensionDistance, 0.35f);
    EXPECT_FLOAT_EQ(platform->suspensionSpring.spring, 40000.0f);
    EXPECT_FLOAT_EQ(platform->center.y, 0.35f * 0.5f);
}

TEST(KzWheelCollider, VisualWheelFollowsContactSteersAndSpins) {
    VehicleWorld world;
    world.CreateFloor();
    game::TestCar::Options options;
    options.keyboardInput = false;
    engine::GameObject* car = world.CreateCar(options);
    auto* vehicle = car->GetComponent<KzVehicleController>();
    KzWheelCollider* wheel = vehicle->axles[0].rightWheel;
    // A caliper with the wheel mesh as its child: the caliper steers, the wheel only spins.
    engine::GameObject* caliper = engine::GameObject::Create("Caliper", &car->transform());
    engine::GameObject* mesh = engine::GameObject::Create("Wheel", &caliper->transform());
    wheel->enabled = false;
    wheel->caliperTransform = &caliper->transform();
    wheel->wheelTransform = &mesh->transform();
    wheel->enabled = true;

    world.Simulate(1.0);
    // Headless, nothing draws the frames: the visual parts stay where they were put until asked.
    EXPECT_EQ(caliper->transform().localPosition(), Vector3::zero());
    wheel->PlaceVisuals();
    // The caliper is drawn at the wheel centre: one radius above the ground, sunk by 2 cm.
    EXPECT_NEAR(caliper->transform().position().y, 0.3f - 0.02f, 0.02f);
    EXPECT_NEAR(caliper->transform().position().x, 0.78f, 0.01f);

    // With frames worked out (a window, or counted headless) the vehicle places them every frame.
    engine::RenderSystem::Install(world.engine()).SetCountWithoutGpu(true);
    vehicle->data.Set(KzDChannel::StdInput, KzDStdInput::Steer, 5000);
    vehicle->data.Set(KzDChannel::StdInput, KzDStdInput::Throttle, 5000);
    world.Simulate(1.0);
    const Vector3 caliperAngles = caliper->transform().localEulerAngles();
    EXPECT_NEAR(caliperAngles.y, 17.5f, 0.1f);
    // Spinning about x leaves the wheel's own x axis alone; steering would turn it.
    const Vector3 axle = mesh->transform().localRotation() * Vector3::right();
    EXPECT_NEAR(axle.x, 1.0f, 1e-4f);
    EXPECT_NE(wheel->angularPosition(), 0.0f);
}

TEST(KzWheelCollider, AdjustToWheelMeshTakesRadiusAndOffsetFromTheMesh) {
    VehicleWorld world;
    engine::LogCapture log;
    engine::GameObject* car = engine::GameObject::Create("Car");
    engine::GameObject* holder = engine::GameObject::Create("WheelFR", &car->transform());
    holder->transform().SetLocalPosition(Vector3(0.5f, 0.0f, 0.0f));
    auto* wheel = holder->AddComponent<KzWheelCollider>();

    wheel->AdjustToWheelMesh();  // no wheel transform yet
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "A Wheel transform is required"), 1u);

    engine::GameObject* mesh = engine::GameObject::Create("Wheel", &car->transform());
    mesh->transform().SetPosition(Vector3(0.8125f, 0.3f, 1.2996f));
    wheel->wheelTransform = &mesh->transform();
    wheel->AdjustToWheelMesh();  // no meshes under it
    EXPECT_EQ(log.Count(engine::LogLevel::Warning,
                        "Couldn't calculate radius. There are no meshes in the Wheel transform or its children"),
              1u);
    // Moved onto the wheel, rounded to millimetres with halves to even.
    EXPECT_FLOAT_EQ(holder->transform().position().x, 0.812f);
    EXPECT_FLOAT_EQ(holder->transform().position().z, 1.3f);

    mesh->AddComponent<engine::MeshRenderer>(engine::MeshBuilder::Cylinder(0.347f, 0.2f));
    wheel->AdjustToWheelMesh();
    EXPECT_FLOAT_EQ(wheel->radius, 0.34f);                  // rounded down to centimetres
    EXPECT_NEAR(wheel->center.x, 0.1f * 0.85f, 1e-3f);      // towards the outside of a right wheel
    EXPECT_EQ(log.CountAt(engine::LogLevel::Warning), 1u);  // round along y and z: no mesh warning
}

}  // namespace
}  // namespace vehicle
