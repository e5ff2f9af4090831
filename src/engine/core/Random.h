#pragma once
// Random numbers for the game, one seedable stream per process (seed it in tests).

#include "engine/math/Math.h"

#include <cstdint>

namespace engine {

class Random {
public:
    static void InitState(std::uint32_t seed);
    /// Uniform in [0, 1] (both ends included).
    static float value();
    /// Uniform in [min, max] (both ends included); min > max is swapped.
    static float Range(float min, float max);
    /// Uniform integer in [min, maxExclusive); returns min when the range is empty.
    static int Range(int min, int maxExclusive);
    static Vector2 insideUnitCircle();
    static Vector3 insideUnitSphere();
    static Vector3 onUnitSphere();
    static Quaternion rotation();
};

/// Smooth noise; Noise() is in about -1..1, Noise01 in 0..1 (Mathf::PerlinNoise).
class Perlin {
public:
    static float Noise(float x);
    static float Noise(float x, float y);
    static float Noise01(float x, float y) { return Mathf::PerlinNoise(x, y); }
};

}  // namespace engine
