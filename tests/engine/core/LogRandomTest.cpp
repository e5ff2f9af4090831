// The log capture and the random stream.
#include "CoreFixture.h"

#include "engine/core/Random.h"

#include <spdlog/spdlog.h>

#include <set>

using namespace engine;

// These tests check that captured log lines keep their level and text, that the random stream
// repeats from a seed and respects its bounds, and that the noise covers both signs. The captures
// work by lifetime: each one sees what is logged between its construction and its destruction. The
// random functions share one global stream, so InitState must come before a sequence that is to
// repeat.
TEST(LogCapture, RecordsLevelsAndExactTextsWhileAlive) {
    Debug::Log("before");
    LogCapture outer;
    {
        LogCapture inner;
        Debug::Log("Submitted IOS Score");
        Debug::LogWarning("careful {}", 3);
        Debug::LogError("broken");
        spdlog::info("straight through spdlog");
        EXPECT_EQ(inner.Count(LogLevel::Info, "Submitted IOS Score"), 1u);
        EXPECT_EQ(inner.Count(LogLevel::Warning, "careful 3"), 1u);
        EXPECT_EQ(inner.Count(LogLevel::Error, "broken"), 1u);
        EXPECT_EQ(inner.Count("straight through spdlog"), 1u);
        EXPECT_TRUE(inner.Contains("IOS"));
        EXPECT_FALSE(inner.Contains("before"));
        inner.Clear();
        EXPECT_TRUE(inner.lines().empty());
    }
    Debug::Log("after");
    // The five are the four lines logged inside the block plus "after"; clearing the inner capture
    // took nothing from this one.
    EXPECT_EQ(outer.lines().size(), 5u);  // nested captures both see the lines
    EXPECT_FALSE(Debug::SetLevel("loud"));
    EXPECT_TRUE(Debug::SetLevel("info"));
}

TEST(Random, SeededStreamsRepeatAndStayInRange) {
    Random::InitState(42);
    std::vector<float> first;
    for (int i = 0; i < 50; ++i) first.push_back(Random::value());
    Random::InitState(42);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(Random::value(), first[i]);

    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int r = Random::Range(0, 3);  // max exclusive
        ASSERT_GE(r, 0);
        ASSERT_LT(r, 3);
        seen.insert(r);
        float f = Random::Range(-2.0f, 5.0f);
        ASSERT_GE(f, -2.0f);
        ASSERT_LE(f, 5.0f);
        ASSERT_LE(Random::insideUnitCircle().sqrMagnitude(), 1.0f);
        ASSERT_NEAR(Random::onUnitSphere().magnitude(), 1.0f, 1e-4f);
    }
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(Random::Range(5, 5), 5);  // empty range
    // With integers, a maximum below the minimum yields the minimum, whereas the float version
    // below accepts its bounds in either order.
    EXPECT_EQ(Random::Range(5, 2), 5);
    float swapped = Random::Range(3.0f, 1.0f);
    EXPECT_GE(swapped, 1.0f);
    EXPECT_LE(swapped, 3.0f);
}

TEST(Perlin, NoiseIsSmoothAndSigned) {
    // Each starts at the far end of the range, so the first samples replace them.
    float lo = 1, hi = -1;
    for (int i = 0; i < 1000; ++i) {
        float n = Perlin::Noise(i * 0.37f, i * 0.11f);
        lo = std::min(lo, n);
        hi = std::max(hi, n);
        ASSERT_GE(Perlin::Noise01(i * 0.37f, i * 0.11f), 0.0f);
    }
    EXPECT_LT(lo, -0.4f);
    EXPECT_GT(hi, 0.4f);
    EXPECT_LE(hi, 1.0f);
}
