// The direct drive: motor torque limited so the output never passes maxRpm.

#include "PowertrainTestBlocks.h"

#include "vehicle/sim/KzCDirectDrive.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vehicle::testing {
namespace {

TEST(KzCDirectDrive, NeverDrivesItsOutputPastMaxRpm) {
    KzCDirectDrive drive;
    ShaftLoad load;
    KzComponent::Connect(load, 0, drive, 0);
    ASSERT_TRUE(drive.CheckConnections());
    const float I = 2.0f, dt = 0.02f;
    const float wMax = 500.0f * KzComponent::RpmToW;
    drive.motorInput = 1.0f;
    load.Report(0.0f, I);
    drive.EvaluateTorqueDownstream({0.0f, dt});
    EXPECT_FLOAT_EQ(load.in().outTd, 100.0f);  // far below the limit: the full motor torque
    load.Report(I * wMax * 0.999f, I);
    drive.EvaluateTorqueDownstream({0.0f, dt});
    EXPECT_NEAR((load.in().L + dt * load.in().outTd) / I, wMax, 1e-3f);  // just reaches the limit
    drive.motorInput = -3.0f;                                            // not clamped
    load.Report(0.0f, I);
    drive.EvaluateTorqueDownstream({0.0f, dt});
    EXPECT_FLOAT_EQ(load.in().outTd, -300.0f);
}

}  // namespace
}  // namespace vehicle::testing
