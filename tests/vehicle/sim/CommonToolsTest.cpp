// The curve routines behind the engine's torque curve and the torque converter.

#include "vehicle/sim/CommonTools.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vehicle {
namespace {

TEST(CommonTools, TangentLerpHitsItsEndsAndIsStraightWithThirdTangents) {
    EXPECT_FLOAT_EQ(CommonTools::TangentLerp(10, 2, 20, 8, 0.0f, 0.0f, 10), 2.0f);
    EXPECT_FLOAT_EQ(CommonTools::TangentLerp(10, 2, 20, 8, 0.7f, -0.3f, 20), 8.0f);
    for (float x : {10.0f, 12.5f, 15.0f, 19.0f})
        EXPECT_NEAR(CommonTools::TangentLerp(10, 2, 20, 8, 1.0f / 3.0f, 1.0f / 3.0f, x), 2.0f + (x - 10.0f) * 0.6f,
                    1e-5f);
    // Flat ends give a smooth S: the midpoint is the mean, and it is extrapolated past the end.
    EXPECT_FLOAT_EQ(CommonTools::TangentLerp(0, 0, 1, 1, 0, 0, 0.5f), 0.5f);
    EXPECT_NEAR(CommonTools::TangentLerp(0, 0, 1, 1, 0, 0, 2.0f), -4.0f, 1e-5f);  // 3t² − 2t³ at t = 2
}

TEST(CommonTools, BiasCurvesAndTheirCache) {
    CommonTools::BiasLerpContext ctx;
    EXPECT_EQ(ctx.lastBias, -1.0f);
    EXPECT_EQ(ctx.lastExponent, 0.0f);

    // Bias 0.1: exponent −1.4427 · ln 0.1 ≈ 3.32, cached on first use.
    const float y = CommonTools::BiasWithContext(0.5f, 0.1f, ctx);
    EXPECT_NEAR(ctx.lastExponent, 3.3219f, 1e-3f);
    EXPECT_EQ(ctx.lastBias, 0.1f);
    EXPECT_NEAR(y, 0.1f, 1e-4f);  // 0.5^e = bias
    EXPECT_FLOAT_EQ(CommonTools::BiasRaw(0.5f, 0.1f), y);

    // Ends and degenerate biases.
    EXPECT_EQ(CommonTools::BiasWithContext(-0.2f, 0.1f, ctx), 0.0f);
    EXPECT_EQ(CommonTools::BiasWithContext(1.3f, 0.1f, ctx), 1.0f);
    EXPECT_EQ(CommonTools::BiasRaw(0.4f, 0.0f), 0.0f);
    EXPECT_EQ(CommonTools::BiasRaw(0.4f, 1.0f), 1.0f);
    EXPECT_EQ(CommonTools::BiasRaw(0.4f, 0.5f), 0.4f);

    // BiasedLerp: 0.5 is the identity, odd symmetric, and a high bias mirrors a low one.
    CommonTools::BiasLerpContext c2;
    EXPECT_FLOAT_EQ(CommonTools::BiasedLerp(0.3f, 0.5f, c2), 0.3f);
    EXPECT_FLOAT_EQ(CommonTools::BiasedLerp(-0.3f, 0.2f, c2), -CommonTools::BiasedLerp(0.3f, 0.2f, c2));
    EXPECT_LT(CommonTools::BiasedLerp(0.3f, 0.2f, c2), 0.3f);
    EXPECT_NEAR(CommonTools::BiasedLerp(0.3f, 0.8f, c2), 1.0f - CommonTools::BiasedLerp(0.7f, 0.2f, c2), 1e-6f);
}

TEST(CommonTools, FastLerpAndLin2Log) {
    EXPECT_FLOAT_EQ(CommonTools::FastLerp(2.0f, 4.0f, 1.5f), 5.0f);  // not clamped
    EXPECT_FLOAT_EQ(CommonTools::Lin2Log(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(CommonTools::Lin2Log(std::exp(2.0f) - 1.0f), 2.0f);
    EXPECT_FLOAT_EQ(CommonTools::Lin2Log(-(std::exp(2.0f) - 1.0f)), -2.0f);
}

}  // namespace
}  // namespace vehicle
