// KzVehicleBase: the wheel checks that disable a vehicle, the free-wheel fallback of a drivetrain
// that fails its connection check, and what a standing car reports.

#include "VehicleFixture.h"

#include "engine/core/Debug.h"
#include "engine/core/Template.h"
#include "engine/physics/Collider.h"
#include "game/proving/ProvingGround.h"
#include "vehicle/components/KzGravity.h"
#include "vehicle/components/KzVehicleController.h"
#include "vehicle/components/KzWheelCollider.h"
#include "vehicle/sim/KzCGearbox.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace vehicle {
namespace {

using engine::LogCapture;
using engine::LogLevel;
using testing::VehicleWorld;

TEST(KzVehicleBase, MissingWheelColliderDisablesTheVehicleWithTheMessages) {
    VehicleWorld world;
    world.CreateFloor();
    LogCapture log;
    game::TestCar::Options options;
    options.missingWheelCollider = 1;  // front right
    engine::GameObject* car = world.CreateCar(options);
    auto* vehicle = car->GetComponent<KzVehicleController>();

    EXPECT_EQ(log.Count(LogLevel::Error,
                        "Some KzWheelCollider references are missing at the Axles property.\n"
                        "All axles should have a reference to the corresponding left-right KzWheelCollider objects."),
              1u);
    // The axle's check stops before binding either wheel: the first wheel is the one reported.
    EXPECT_EQ(log.Count(LogLevel::Error, "Missing WheelCollider for wheelsState[0]"), 1u);
    EXPECT_FALSE(vehicle->enabled);

    // A disabled vehicle applies no tyre forces and writes nothing on the bus.
    world.Simulate(1.0);
    EXPECT_EQ(vehicle->data.Get(KzDChannel::Vehicle, KzDVehicle::EngineRpm), 0);
}

// Each row breaks one wheel of a working car and enables the vehicle again.
struct BrokenWheel {
    const char* what;
    std::function<void(KzVehicleController&)> breakIt;
    const char* message;
};

TEST(KzVehicleBase, InvalidWheelPropertiesDisableTheVehicleOnEnable) {
    const BrokenWheel cases[] = {
        // No tyre model shared by the wheels -> the first wheel reports it.
        {"no tire friction", [](KzVehicleController& v) { v.tireFriction = nullptr; },
         "Missing tire friction data for wheel[0]"},
        // A wheel radius under 1 cm.
        {"tiny radius", [](KzVehicleController& v) { v.axles[1].rightWheel->radius = 0.005f; },
         "Invalid wheel properties (radius and/or mass) for wheel[3]"},
        // A wheel mass under 10 g.
        {"tiny mass", [](KzVehicleController& v) { v.axles[1].leftWheel->mass = 0.001f; },
         "Invalid wheel properties (radius and/or mass) for wheel[2]"},
    };
    for (const BrokenWheel& c : cases) {
        SCOPED_TRACE(c.what);
        VehicleWorld world;
        world.CreateFloor();
        auto* vehicle = world.CreateCar()->GetComponent<KzVehicleController>();
        ASSERT_TRUE(vehicle->enabled);
        vehicle->enabled = false;
        c.breakIt(*vehicle);
        LogCapture log;
        vehicle->enabled = true;
        EXPECT_EQ(log.Count(LogLevel::Error, c.message), 1u);
        EXPECT_FALSE(vehicle->enabled);
    }
}

TEST(KzVehicleBase, LightWheelGetsTheMinimumInertia) {
    VehicleWorld world;
    world.CreateFloor();
    auto* vehicle = world.CreateCar()->GetComponent<KzVehicleController>();
    vehicle->enabled = false;
    vehicle->axles[0].leftWheel->mass = 1.0f;  // 0.5 · 1 · 0.3² = 0.045 is raised to 0.1
    vehicle->enabled = true;
    ASSERT_TRUE(vehicle->enabled);
    EXPECT_FLOAT_EQ(vehicle->wheels()[0]->I, 0.1f);
    EXPECT_FLOAT_EQ(vehicle->wheels()[1]->I, 0.5f * 20.0f * 0.09f);
}

// A vehicle whose only drivetrain block, a gearbox on the rear left wheel, has no engine.
class GearboxWithoutEngine : public KzVehicleBase {
public:
    std::array<KzWheelCollider*, 4> colliders{};

protected:
    void OnInitialize() override {
        SetNumberOfWheels(4);
        for (size_t i = 0; i < 4; ++i) m_wheelsState[i].wheelCol = colliders[i];
        m_gearbox = std::make_unique<KzCGearbox>();
        KzComponent::Connect(*m_wheels[2], 0, *m_gearbox, 0);
    }

private:
    std::unique_ptr<KzCGearbox> m_gearbox;
};

TEST(KzVehicleBase, UnconnectedDrivetrainRollsOnFreeWheelsWithTheWarning) {
    VehicleWorld world;
    world.CreateFloor();
    const engine::Template templ([] {
        game::TestCar::Options options;
        options.vehicle = false;
        options.keyboardInput = false;
        options.aero = false;
        engine::GameObject* car = game::TestCar::Build(options);
        auto* custom = car->AddComponent<GearboxWithoutEngine>();
        const char* names[] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
        for (size_t i = 0; i < 4; ++i)
            custom->colliders[i] = car->transform()
                                       .Find(std::string("WheelColliders/") + names[i])
                                       ->gameObject()
                                       .GetComponent<KzWheelCollider>();
        custom->centerOfMass = car->transform().Find("CenterOfMass");
        return car;
    });
    LogCapture log;
    engine::GameObject* car = engine::Instantiate(templ, engine::Vector3(0.0f, game::TestCar::RestHeight, 0.0f),
                                                  engine::Quaternion::identity());
    auto* vehicle = car->GetComponent<GearboxWithoutEngine>();
    ASSERT_NE(vehicle, nullptr);
    EXPECT_TRUE(vehicle->enabled);
    EXPECT_TRUE(log.Contains(LogLevel::Warning,
                             "Component chain initialization failed. Ensure all components are properly connected.\n"
                             "Initializing | Failed: KzCGearbox@2 | Aborted."));
    EXPECT_EQ(vehicle->solver().components().size(), 4u);

    // Pushed to 5 m/s, it rolls on: free wheels lose little speed in two seconds.
    world.Simulate(0.5);
    car->GetComponent<engine::Rigidbody>()->SetVelocity(engine::Vector3(0.0f, 0.0f, 5.0f));
    world.Simulate(2.0);
    const float v = car->GetComponent<engine::Rigidbody>()->velocity().z;
    EXPECT_GT(v, 4.5f);
    EXPECT_LT(v, 5.01f);
    EXPECT_GT(vehicle->wheelsState()[0].angularVelocity, 4.5f / 0.3f);
}

TEST(KzVehicleBase, StaticHoldKeepsAHandbrakedCarFromCreepingDownhill) {
    // Rear-wheel handbrake on the 30 % slope. The free front wheels cannot take their share of
    // the slope; without the static hold the braked rear wheels balance it only by sliding.
    struct Case {
        bool staticHold;
        float minSlide, maxSlide;  // metres in 10 s
    };
    const Case cases[] = {{true, 0.0f, 0.02f}, {false, 0.3f, 5.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.staticHold);
        VehicleWorld world;
        game::ProvingGround::BuildSite();
        const game::ProvingGround::Pose pose = game::ProvingGround::OnSlope(0.3f, 15.0f);
        game::TestCar::Options options;
        options.keyboardInput = false;
        engine::GameObject* car = game::TestCar::Spawn(options, pose.position, pose.rotation);
        KzGravity::ConfigureRigidbodies();
        auto* vehicle = car->GetComponent<KzVehicleController>();
        vehicle->staticHold = c.staticHold;
        vehicle->data.Set(KzDChannel::StdInput, KzDStdInput::Handbrake, 10000);
        world.Simulate(1.0);
        const engine::Vector3 start = car->GetComponent<engine::Rigidbody>()->position();
        world.Simulate(10.0);
        const float slide = engine::Vector3::Distance(car->GetComponent<engine::Rigidbody>()->position(), start);
        EXPECT_GE(slide, c.minSlide);
        EXPECT_LT(slide, c.maxSlide);
    }
}

TEST(KzVehicleBase, WheelsInTheAirCarryAndApplyNothing) {
    VehicleWorld world;
    world.CreateFloor();
    engine::GameObject* car = world.CreateCar({}, engine::Vector3(0.0f, 20.0f, 0.0f));
    auto* vehicle = car->GetComponent<KzVehicleController>();
    world.Simulate(0.5);
    for (const auto& ws : vehicle->wheelsState()) {
        EXPECT_FALSE(ws.grounded);
        EXPECT_EQ(ws.downForce, 0.0f);
        EXPECT_EQ(ws.externalTireForce, engine::Vector2::zero());
        EXPECT_EQ(ws.lastTireForce, engine::Vector2::zero());
    }
    // Falling freely: no tyre force slows or turns the body.
    auto* rb = car->GetComponent<engine::Rigidbody>();
    EXPECT_NEAR(rb->velocity().x, 0.0f, 1e-4f);
    EXPECT_NEAR(rb->velocity().z, 0.0f, 1e-4f);
    // The interpolating body's colliders are moved out of the ray casts only while the visual
    // wheels cast their rays, and are back on their own layer afterwards.
    for (auto* c : car->GetComponentsInChildren<engine::Collider>(true)) EXPECT_EQ(c->layer(), 0);
}

TEST(KzVehicleBase, StandingCarLoadsSumToItsWeight) {
    VehicleWorld world;
    world.CreateFloor();
    auto* vehicle = world.CreateCar()->GetComponent<KzVehicleController>();
    world.Simulate(3.0);
    float sum = 0.0f;
    for (const auto& ws : vehicle->wheelsState()) {
        EXPECT_TRUE(ws.grounded);
        EXPECT_GT(ws.suspensionCompression, 0.1f);
        EXPECT_LT(ws.suspensionCompression, 0.9f);
        sum += ws.downForce;
    }
    EXPECT_NEAR(sum, 1200.0f * 9.81f, 0.02f * 1200.0f * 9.81f);
}

}  // namespace
}  // namespace vehicle
