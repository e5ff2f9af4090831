#pragma once
// Scalar helpers shared by every layer. Angles are in degrees unless a name says otherwise.

#include <cmath>
#include <limits>

namespace engine {

struct Mathf {
    static constexpr float PI = 3.14159265358979323846f;
    static constexpr float Deg2Rad = PI / 180.0f;
    static constexpr float Rad2Deg = 180.0f / PI;
    /// The smallest positive float (a denormal).
    static constexpr float Epsilon = std::numeric_limits<float>::denorm_min();
    static constexpr float Infinity = std::numeric_limits<float>::infinity();
    static constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();

    static float Abs(float v) { return std::fabs(v); }
    static int Abs(int v) { return v < 0 ? -v : v; }
    static constexpr float Min(float a, float b) { return a < b ? a : b; }
    static constexpr float Max(float a, float b) { return a > b ? a : b; }
    static constexpr int Min(int a, int b) { return a < b ? a : b; }
    static constexpr int Max(int a, int b) { return a > b ? a : b; }
    static float Sqrt(float v) { return std::sqrt(v); }
    static float Pow(float v, float p) { return std::pow(v, p); }
    static float Exp(float v) { return std::exp(v); }
    static float Log(float v) { return std::log(v); }
    static float Log10(float v) { return std::log10(v); }
    static float Sin(float rad) { return std::sin(rad); }
    static float Cos(float rad) { return std::cos(rad); }
    static float Tan(float rad) { return std::tan(rad); }
    static float Asin(float v) { return std::asin(v); }
    static float Acos(float v) { return std::acos(v); }
    static float Atan(float v) { return std::atan(v); }
    static float Atan2(float y, float x) { return std::atan2(y, x); }
    static float Floor(float v) { return std::floor(v); }
    static float Ceil(float v) { return std::ceil(v); }
    /// Rounds half to even, like the usual game-engine Round.
    static float Round(float v) { return std::nearbyint(v); }
    static int FloorToInt(float v) { return static_cast<int>(std::floor(v)); }
    static int CeilToInt(float v) { return static_cast<int>(std::ceil(v)); }
    static int RoundToInt(float v) { return static_cast<int>(std::nearbyint(v)); }

    /// +1 for v >= 0 (zero included), -1 otherwise.
    static constexpr float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }

    static constexpr float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
    static constexpr int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
    static constexpr float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }

    static constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    static constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
    /// Where v lies between a and b, clamped to 0..1; 0 when a == b.
    static constexpr float InverseLerp(float a, float b, float v) { return a != b ? Clamp01((v - a) / (b - a)) : 0.0f; }

    /// Wraps t into [0, length).
    static float Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.0f, length); }
    /// Goes 0 → length → 0 as t grows, period 2 × length.
    static float PingPong(float t, float length) {
        t = Repeat(t, length * 2.0f);
        return length - std::fabs(t - length);
    }

    static float MoveTowards(float current, float target, float maxDelta) {
        if (std::fabs(target - current) <= maxDelta) return target;
        return current + Sign(target - current) * maxDelta;
    }
    /// Shortest signed difference from current to target, in (-180, 180].
    static float DeltaAngle(float current, float target) {
        float d = Repeat(target - current, 360.0f);
        if (d > 180.0f) d -= 360.0f;
        return d;
    }
    /// Interpolates angles in degrees along the shorter way round.
    static float LerpAngle(float a, float b, float t) {
        float d = Repeat(b - a, 360.0f);
        if (d > 180.0f) d -= 360.0f;
        return a + d * Clamp01(t);
    }
    static float MoveTowardsAngle(float current, float target, float maxDelta) {
        float d = DeltaAngle(current, target);
        if (-maxDelta < d && d < maxDelta) return target;
        return MoveTowards(current, current + d, maxDelta);
    }

    static constexpr float SmoothStep(float from, float to, float t) {
        t = Clamp01(t);
        t = -2.0f * t * t * t + 3.0f * t * t;
        return to * t + from * (1.0f - t);
    }

    /// Critically damped spring toward target; currentVelocity is carried between calls.
    static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float deltaTime,
                            float maxSpeed = Infinity);

    /// True when a and b differ by less than a small relative tolerance.
    static bool Approximately(float a, float b) {
        return std::fabs(b - a) < Max(1e-6f * Max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
    }

    /// Smooth two-dimensional gradient noise in 0..1 (0.5 at integer lattice points).
    static float PerlinNoise(float x, float y);

    static bool IsFinite(float v) { return std::isfinite(v); }
};

}  // namespace engine
