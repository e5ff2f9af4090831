/*
 * Checks the scalar helpers of Mathf, then the basics of vectors, colours and rectangles, against
 * results worked out by hand. The wrapping functions run through tables of inputs, while the
 * smoothing and noise tests loop over many samples and check properties such as bounds and
 * continuity. Exact comparison is used where a result must hit a value precisely, and a tolerance
 * where rounding may show. The tests share no state and can run in any order.
 */
#include "engine/math/Math.h"

#include <gtest/gtest.h>

using namespace engine;

// The result follows t - floor(t / length) × length, so -10 with length 360 gives -10 + 360 = 350,
// where std::fmod would keep the minus sign.
TEST(Mathf, RepeatWrapsIntoZeroToLength) {
    struct Row {
        float t, length, expected;
    } rows[] = {
        {0.0f, 3.0f, 0.0f},  {2.5f, 3.0f, 2.5f},      {3.0f, 3.0f, 0.0f},  // the length itself wraps to 0
        {7.0f, 3.0f, 1.0f},  {-1.0f, 3.0f, 2.0f},                          // negative t wraps from the top
        {-3.0f, 3.0f, 0.0f}, {370.0f, 360.0f, 10.0f}, {-10.0f, 360.0f, 350.0f},
    };
    for (const Row& r : rows) EXPECT_NEAR(Mathf::Repeat(r.t, r.length), r.expected, 1e-5f) << r.t;
}

// The wave repeats every 2 × length. With length 2, t = 5 is the same as t = 1, and t = -1 the
// same as t = 3, which is one past the top and so reads 1.
TEST(Mathf, PingPongGoesUpAndBack) {
    struct Row {
        float t, length, expected;
    } rows[] = {
        {0.0f, 2.0f, 0.0f},  {1.0f, 2.0f, 1.0f}, {2.0f, 2.0f, 2.0f},  // rising to the top
        {3.0f, 2.0f, 1.0f},  {4.0f, 2.0f, 0.0f}, {5.0f, 2.0f, 1.0f},  // back down, then up again
        {-1.0f, 2.0f, 1.0f},                                          // symmetric for negative t
    };
    for (const Row& r : rows) EXPECT_NEAR(Mathf::PingPong(r.t, r.length), r.expected, 1e-5f) << r.t;
}

TEST(Mathf, AnglesTakeTheShortWayRound) {
    EXPECT_NEAR(Mathf::DeltaAngle(350.0f, 10.0f), 20.0f, 1e-4f);
    EXPECT_NEAR(Mathf::DeltaAngle(10.0f, 350.0f), -20.0f, 1e-4f);
    // Exactly half a turn could go either way; the positive one is expected.
    EXPECT_NEAR(Mathf::DeltaAngle(0.0f, 180.0f), 180.0f, 1e-4f);
    EXPECT_NEAR(Mathf::DeltaAngle(0.0f, 720.0f + 90.0f), 90.0f, 1e-4f);
    // LerpAngle crosses 0/360 instead of sweeping through 180.
    EXPECT_NEAR(Mathf::LerpAngle(350.0f, 10.0f, 0.5f), 360.0f, 1e-4f);
    // The delta is -20, so halfway is 10 - 10 = 0. The result is start plus part of the delta and
    // is not wrapped, which is why the case above gives 360.
    EXPECT_NEAR(Mathf::LerpAngle(10.0f, 350.0f, 0.5f), 0.0f, 1e-4f);
    EXPECT_NEAR(Mathf::LerpAngle(0.0f, 90.0f, 2.0f), 90.0f, 1e-4f);  // t clamped
    // The short way from -170 to 170 is -20, and a quarter of it leads to -175.
    EXPECT_NEAR(Mathf::LerpAngle(-170.0f, 170.0f, 0.25f), -175.0f, 1e-4f);
    EXPECT_NEAR(Mathf::MoveTowardsAngle(350.0f, 10.0f, 5.0f), 355.0f, 1e-4f);
}

TEST(Mathf, LerpsClampAndInverseLerpHandlesEqualEnds) {
    EXPECT_FLOAT_EQ(Mathf::Lerp(2, 4, 1.5f), 4.0f);
    EXPECT_FLOAT_EQ(Mathf::Lerp(2, 4, -1), 2.0f);
    EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(2, 4, 1.5f), 5.0f);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(2, 4, 3), 0.5f);
    // Falling ranges work too: (3.5 - 4) / (2 - 4) = 0.25.
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(4, 2, 3.5f), 0.25f);
    // Equal ends would divide by zero, so the answer is fixed at 0.
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(2, 2, 3), 0.0f);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(2, 4, 9), 1.0f);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0, 10, 3), 3.0f);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0, 2, 3), 2.0f);  // never overshoots
    // The step is a distance without a sign; the target decides the direction.
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(5, -10, 3), 2.0f);
}

TEST(Mathf, SignOfZeroIsPlusOne) {
    EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-1e-9f), -1.0f);
    EXPECT_EQ(Mathf::Sign(3.0f), 1.0f);
}

TEST(Mathf, ApproximatelyIsRelative) {
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.001f));
    // The gap of 0.5 is far wider than the 0.001 refused above, but only 5e-7 of the value.
    EXPECT_TRUE(Mathf::Approximately(1e6f, 1e6f + 0.5f));
    EXPECT_TRUE(Mathf::Approximately(0.0f, 0.0f));
}

TEST(Mathf, SmoothDampReachesTargetWithoutOvershoot) {
    float x = 0.0f, v = 0.0f, prev = 0.0f;
    // 300 steps of 1/60 s make 5 s, many times the 0.3 s smoothing time. The velocity v must carry
    // over from call to call.
    for (int i = 0; i < 300; ++i) {
        x = Mathf::SmoothDamp(x, 10.0f, v, 0.3f, 1.0f / 60.0f);
        EXPECT_LE(x, 10.0f);
        EXPECT_GE(x, prev);
        prev = x;
    }
    EXPECT_NEAR(x, 10.0f, 1e-2f);
}

TEST(Mathf, PerlinNoiseIsSmoothDeterministicAndIn0To1) {
    // The limits start at the wrong ends so that samples can only pull them apart.
    float lo = 1.0f, hi = 0.0f;
    for (int i = 0; i < 4000; ++i) {
        // x runs from -300 to about 392, so negative coordinates are covered as well.
        float x = i * 0.173f - 300.0f, y = i * 0.071f;
        float n = Mathf::PerlinNoise(x, y);
        ASSERT_GE(n, 0.0f);
        ASSERT_LE(n, 1.0f);
        lo = std::min(lo, n);
        hi = std::max(hi, n);
        EXPECT_EQ(n, Mathf::PerlinNoise(x, y));
        EXPECT_LT(std::fabs(Mathf::PerlinNoise(x + 1e-3f, y) - n), 0.01f);  // continuous
    }
    EXPECT_LT(lo, 0.25f);  // it actually varies
    EXPECT_GT(hi, 0.75f);
    EXPECT_NEAR(Mathf::PerlinNoise(3.0f, 5.0f), 0.5f, 1e-6f);  // lattice points sit at 0.5
}

TEST(Vectors, LengthsDirectionsAndProjections) {
    EXPECT_FLOAT_EQ(Vector3(3, 4, 0).magnitude(), 5.0f);
    EXPECT_EQ(Vector3::zero().normalized(), Vector3::zero());  // no NaN for a zero vector
    EXPECT_EQ(Vector2::zero().normalized(), Vector2::zero());
    EXPECT_FLOAT_EQ(Vector3::Angle({1, 0, 0}, {0, 0, 5}), 90.0f);
    // A zero vector has no direction, so the angle is defined as 0 instead of NaN.
    EXPECT_FLOAT_EQ(Vector3::Angle(Vector3::zero(), {0, 0, 5}), 0.0f);
    EXPECT_EQ(Vector3::ProjectOnPlane({1, 2, 3}, Vector3::up()), Vector3(1, 0, 3));
    EXPECT_EQ(Vector3::Project({1, 2, 3}, Vector3::zero()), Vector3::zero());
    EXPECT_EQ(Vector3::Reflect({1, -1, 0}, Vector3::up()), Vector3(1, 1, 0));
    EXPECT_FLOAT_EQ(Vector3::ClampMagnitude({0, 0, 10}, 2).magnitude(), 2.0f);
    EXPECT_EQ(Vector3::MoveTowards({0, 0, 0}, {0, 0, 1}, 5), Vector3(0, 0, 1));
    EXPECT_FLOAT_EQ(Vector2::SignedAngle({1, 0}, {0, 1}), 90.0f);
}

TEST(ColorsAndRects, BasicsHold) {
    EXPECT_EQ(Color::Lerp(Color::black(), Color::white(), 0.5f), Color(0.5f, 0.5f, 0.5f, 1.0f));
    EXPECT_EQ(Color(1, 0, 0, 1).ToRGBA32(), 0xFF0000FFu);
    EXPECT_EQ(Color::HSVToRGB(1.0f / 3.0f, 1, 1), Color(0, 1, 0, 1));
    Rect r = Rect::MinMaxRect(0, 0, 10, 5);
    EXPECT_TRUE(r.Contains({0, 0}));
    EXPECT_FALSE(r.Contains({10, 2}));  // the max edge belongs to the neighbour
    // This rectangle spans 9 to 14 by 4 to 9 and shares only the corner from (9, 4) to (10, 5).
    EXPECT_TRUE(r.Overlaps({9, 4, 5, 5}));
    EXPECT_FALSE(r.Overlaps({10, 0, 5, 5}));
    EXPECT_EQ(Rect(2, 2, -2, -2).xMin(), 0.0f);  // negative size still has ordered edges
}
