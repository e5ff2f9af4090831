// Steering angles per mode and Ackermann geometry; brake and handbrake distribution.

#include "vehicle/sim/KzBrakes.h"
#include "vehicle/sim/KzSteering.h"
#include "vehicle/sim/KzWheel.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace vehicle {
namespace {

using Mode = KzSteering::SteeringMode;

/// Four wheels: front axle at z = 1.3, rear at z = −1.2, track ±0.8 (left is negative x).
struct Car {
    std::array<float, 4> angle{};  // FL, FR, RL, RR steer angles written by the steering
    const std::array<engine::Vector3, 4> position{
        {{-0.8f, 0.0f, 1.3f}, {0.8f, 0.0f, 1.3f}, {-0.8f, 0.0f, -1.2f}, {0.8f, 0.0f, -1.2f}}};
    KzSteering steering;

    void Axles(Mode front, float frontRatio, Mode rear, float rearRatio) {
        for (int i = 0; i < 2; ++i) steering.AddWheel(&angle[i], position[i], front, frontRatio);
        for (int i = 2; i < 4; ++i) steering.AddWheel(&angle[i], position[i], rear, rearRatio);
    }
    void Steer(float input) {
        steering.steerInput = input;
        steering.DoUpdate();
    }
};

TEST(KzSteering, ModesAndRatios) {
    Car car;
    car.Axles(Mode::Steerable, 5.0f, Mode::Ratio, -0.5f);  // Steerable forces ratio 1
    car.Steer(0.5f);
    EXPECT_FLOAT_EQ(car.angle[0], 17.5f);
    EXPECT_FLOAT_EQ(car.angle[1], 17.5f);
    EXPECT_FLOAT_EQ(car.angle[2], -8.75f);
    EXPECT_FLOAT_EQ(car.angle[3], -8.75f);

    Car fixed;
    fixed.Axles(Mode::Steerable, 1.0f, Mode::Disabled, 1.0f);
    EXPECT_EQ(fixed.steering.wheels().size(), 2u);
    fixed.angle[2] = 99.0f;
    fixed.Steer(-1.0f);
    EXPECT_FLOAT_EQ(fixed.angle[0], -35.0f);
    EXPECT_FLOAT_EQ(fixed.angle[2], 99.0f);  // a disabled axle is never written
}

TEST(KzSteering, ToeTurnsBothFrontsInward) {
    Car car;
    car.steering.settings->toeAngle = 1.5f;
    car.Axles(Mode::Steerable, 1.0f, Mode::Disabled, 1.0f);
    car.Steer(0.0f);
    EXPECT_FLOAT_EQ(car.angle[0], 1.5f);   // left wheel turns right
    EXPECT_FLOAT_EQ(car.angle[1], -1.5f);  // right wheel turns left
}

TEST(KzSteering, AckermannTurnsTheInnerWheelMore) {
    Car car;
    car.steering.settings->ackerman = true;
    car.steering.settings->ackermanReference = engine::Vector3{0.0f, 0.0f, -1.2f};  // rear axle centre
    car.Axles(Mode::Steerable, 1.0f, Mode::Steerable, 1.0f);
    car.Steer(-1.0f);                       // full left
    EXPECT_LT(car.angle[0], car.angle[1]);  // left (inner) more negative
    EXPECT_LT(car.angle[1], 0.0f);
    // The front axes meet on the rear axle line: tan(angle) = wheelbase / (turn radius offset).
    const float wheelbase = 2.5f;
    const float xl = -0.8f + wheelbase / std::tan(car.angle[0] * 0.017453292f);
    const float xr = 0.8f + wheelbase / std::tan(car.angle[1] * 0.017453292f);
    EXPECT_NEAR(xl, xr, 1e-3f);
    // Wheels on the reference line do not steer.
    EXPECT_EQ(car.angle[2], 0.0f);
    EXPECT_EQ(car.angle[3], 0.0f);

    car.Steer(0.0f);
    for (float a : car.angle) EXPECT_EQ(a, 0.0f);
}

TEST(KzSteering, ReferenceModeRatiosFromTheReferencePoint) {
    Car car;
    car.steering.settings->ratioReference = engine::Vector3{0.0f, 0.0f, 0.05f};  // 1.25 from both axles
    car.Axles(Mode::Reference, 1.0f, Mode::Reference, 1.0f);
    const auto& wheels = car.steering.wheels();
    ASSERT_EQ(wheels.size(), 4u);
    EXPECT_FLOAT_EQ(wheels[0].ratio, 1.0f);
    EXPECT_FLOAT_EQ(wheels[3].ratio, -1.0f);

    Car none;  // no reference point: every Reference wheel steers fully
    none.Axles(Mode::Reference, 0.3f, Mode::Reference, 0.3f);
    for (const auto& w : none.steering.wheels()) EXPECT_FLOAT_EQ(w.ratio, 1.0f);

    Car onLine;  // every Reference wheel on the reference line: none steers
    onLine.steering.settings->ratioReference = engine::Vector3{0.0f, 0.0f, 1.3f};
    onLine.steering.AddWheel(&onLine.angle[0], onLine.position[0], Mode::Reference, 1.0f);
    onLine.steering.AddWheel(&onLine.angle[1], onLine.position[1], Mode::Reference, 1.0f);
    onLine.Steer(1.0f);
    EXPECT_EQ(onLine.angle[0], 0.0f);
    EXPECT_EQ(onLine.angle[1], 0.0f);
}

TEST(KzBrakes, DistributionByCircuit) {
    struct Case {
        const char* what;
        float brake, handbrake, handbrakeAxle;
        float front, rear, neutral;
    };
    const Case cases[] = {
        {"full brake: bias 0.7 to the front", 1.0f, 0.0f, 0.0f, 1400.0f, 600.0f, 1000.0f},
        {"full handbrake: rear only", 0.0f, 1.0f, 0.0f, 0.0f, 1500.0f, 750.0f},
        {"both: the larger request wins", 1.0f, 1.0f, 0.0f, 1400.0f, 1500.0f, 1000.0f},
        {"handbrake on both axles", 0.0f, 1.0f, 0.5f, 1500.0f, 1500.0f, 1500.0f},
        {"handbrake front only", 0.0f, 0.5f, 1.0f, 750.0f, 0.0f, 375.0f},
    };
    for (const Case& c : cases) {
        KzWheel front, rear, neutral, none;
        none.Tbrake = -1.0f;
        KzBrakes brakes;
        brakes.AddWheel(&front, KzBrakes::BrakeCircuit::Front);
        brakes.AddWheel(&rear, KzBrakes::BrakeCircuit::Rear);
        brakes.AddWheel(&neutral, KzBrakes::BrakeCircuit::Neutral);
        brakes.AddWheel(&none, KzBrakes::BrakeCircuit::NoBrakes);
        brakes.settings->handbrakeAxle = c.handbrakeAxle;
        brakes.brakeInput = c.brake;
        brakes.handbrakeInput = c.handbrake;
        brakes.DoUpdate();
        EXPECT_FLOAT_EQ(front.Tbrake, c.front) << c.what;
        EXPECT_FLOAT_EQ(rear.Tbrake, c.rear) << c.what;
        EXPECT_FLOAT_EQ(neutral.Tbrake, c.neutral) << c.what;
        EXPECT_EQ(none.Tbrake, -1.0f) << c.what;
        EXPECT_EQ(brakes.wheels().size(), 3u);
    }
}

TEST(KzBrakes, SharedSettingsActAtTheNextUpdate) {
    auto settings = std::make_shared<KzBrakes::Settings>();
    KzWheel front;
    KzBrakes brakes;
    brakes.settings = settings;
    brakes.AddWheel(&front, 3.0f);  // beyond the front circuit: clamped to it
    EXPECT_FLOAT_EQ(brakes.wheels()[0].positionRatio, 1.0f);
    brakes.brakeInput = 1.0f;
    brakes.DoUpdate();
    EXPECT_FLOAT_EQ(front.Tbrake, 1400.0f);
    settings->maxBrakeTorque = 3000.0f;  // a garage upgrade
    settings->brakeBias = 2.0f;          // clamped to 1
    brakes.DoUpdate();
    EXPECT_FLOAT_EQ(front.Tbrake, 3000.0f);
}

}  // namespace
}  // namespace vehicle
