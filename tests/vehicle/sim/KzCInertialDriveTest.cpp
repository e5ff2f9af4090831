// The inertial drive: its own cylinder, the motor's speed limit and the clutch.

#include "vehicle/sim/KzCInertialDrive.h"
#include "vehicle/sim/KzSolver.h"
#include "vehicle/sim/KzWheel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vehicle::testing {
namespace {

TEST(KzCInertialDrive, SpinsItsCylinderAndCouplesThroughTheClutch) {
    KzCInertialDrive drive;
    EXPECT_NEAR(drive.ComputeInertia(), 25.0f / 12.0f * (3.0f * 0.0025f + 0.16f), 1e-6f);

    // A free wheel driven through the clutch: the drive and the wheel spin up together.
    KzWheel wheel;
    KzComponent::Connect(wheel, 0, drive, 0);
    KzSolver solver;
    ASSERT_TRUE(solver.Initialize({&wheel}, true));
    float t = 0.0f;
    for (int i = 0; i < 200; ++i, t += 0.02f) {
        drive.motorInput = 1.0f;
        solver.Integrate(t, 0.02f, 1, true);
    }
    EXPECT_GT(drive.rpm(), 100.0f);
    EXPECT_LT(drive.rpm(), 520.0f);  // the motor stops pushing above maxRpm
    EXPECT_NEAR(wheel.w * KzComponent::WToRpm, drive.rpm(), 0.02f * drive.rpm());

    // Clutch open: the wheel gets nothing.
    drive.clutchInput = 1.0f;
    const float w = wheel.w;
    for (int i = 0; i < 50; ++i, t += 0.02f) solver.Integrate(t, 0.02f, 1, true);
    EXPECT_NEAR(wheel.w, w, 1e-4f);
}

}  // namespace
}  // namespace vehicle::testing
