/*
 * Draws random numbers from one process-wide std::mt19937, on which the float and integer Range
 * and the shape helpers are built. Equal seeds followed by the same calls repeat the same
 * sequence, so adding a draw shifts the results after it. The Perlin functions do not touch the
 * generator.
 */
#include "engine/core/Random.h"

#include <random>
#include <utility>

namespace engine {

namespace {
std::mt19937& Gen() {
    // The fixed seed makes a run repeatable even when InitState is not called.
    static std::mt19937 gen(12345u);
    return gen;
}
}  // namespace

void Random::InitState(std::uint32_t seed) { Gen().seed(seed); }

float Random::value() {
    return static_cast<float>(static_cast<double>(Gen()()) / static_cast<double>(std::mt19937::max()));
}

float Random::Range(float min, float max) {
    if (min > max) std::swap(min, max);
    return min + (max - min) * value();
}

int Random::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    // Widened first, as -2000000000 to 2000000000 spans 4000000000, too much for int.
    std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - min);
    // Multiply-shift keeps the result uniform enough and identical on every standard library.
    std::uint64_t r = (static_cast<std::uint64_t>(Gen()()) * span) >> 32;
    return static_cast<int>(min + static_cast<std::int64_t>(r));
}

Vector2 Random::insideUnitCircle() {
    for (;;) {
        // Points in the square's corners are drawn again, which keeps the density even.
        Vector2 v{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (v.sqrMagnitude() <= 1.0f) return v;
    }
}

Vector3 Random::insideUnitSphere() {
    for (;;) {
        Vector3 v{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (v.sqrMagnitude() <= 1.0f) return v;
    }
}

Vector3 Random::onUnitSphere() {
    for (;;) {
        Vector3 v = insideUnitSphere();
        // Near-zero vectors have no dependable direction to normalize.
        if (v.sqrMagnitude() > 1e-4f) return v.normalized();
    }
}

Quaternion Random::rotation() {
    return Quaternion::Euler(Range(0.0f, 360.0f), Range(0.0f, 360.0f), Range(0.0f, 360.0f));
}

float Perlin::Noise(float x) { return Mathf::PerlinNoise(x, 0.5f) * 2.0f - 1.0f; }
float Perlin::Noise(float x, float y) { return Mathf::PerlinNoise(x, y) * 2.0f - 1.0f; }

}  // namespace engine
