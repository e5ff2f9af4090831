/*
 * Holds the two longer Mathf functions: a damped follow and gradient noise. SmoothDamp keeps no
 * state of its own; the caller carries the velocity from call to call. PerlinNoise hashes the four
 * corners of a cell through a shared table and blends their gradients.
 */
#include "engine/math/Mathf.h"

#include <array>
#include <cstdint>

namespace engine {

float Mathf::SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float deltaTime,
                        float maxSpeed) {
    // Critically damped spring, integrated with a rational approximation of exp(-omega * dt).
    smoothTime = Max(0.0001f, smoothTime);
    // A zero step leaves the velocity untouched and keeps the division by deltaTime below defined.
    if (deltaTime <= 0.0f) return current;
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float originalTo = target;
    float maxChange = maxSpeed * smoothTime;
    // Limits the distance the spring sees: maxSpeed 10 with smoothTime 0.3 caps it at 3. The real
    // goal stays in originalTo, as target is moved next.
    change = Clamp(change, -maxChange, maxChange);
    target = current - change;
    float temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // Never overshoot the target.
    if ((originalTo - current > 0.0f) == (output > originalTo)) {
        output = originalTo;
        // output equals the goal here, so the carried velocity becomes zero.
        currentVelocity = (output - originalTo) / deltaTime;
    }
    return output;
}

namespace {

// A fixed permutation of 0..255, doubled so lattice look-ups never wrap. Built once from a fixed
// seed, so the noise is the same on every run and machine.
struct PerlinTable {
    std::array<std::uint8_t, 512> p{};
    PerlinTable() {
        std::array<std::uint8_t, 256> base{};
        for (int i = 0; i < 256; ++i) base[i] = static_cast<std::uint8_t>(i);
        std::uint32_t s = 0x9E3779B9u;
        for (int i = 255; i > 0; --i) {
            s = s * 1664525u + 1013904223u;
            // Picks from 0..i for an unbiased-style shuffle step; the shift drops the generator's
            // low bits, which repeat soonest.
            int j = static_cast<int>((s >> 8) % static_cast<std::uint32_t>(i + 1));
            std::swap(base[i], base[j]);
        }
        for (int i = 0; i < 512; ++i) p[i] = base[i & 255];
    }
};

const PerlinTable& Table() {
    static const PerlinTable table;
    return table;
}

// Has zero slope at 0 and 1, so neighbouring cells join smoothly.
float Fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

float Grad(int hash, float x, float y) {
    // The low three bits pick one of eight directions, four diagonal and four axial.
    switch (hash & 7) {
        case 0: return x + y;
        case 1: return -x + y;
        case 2: return x - y;
        case 3: return -x - y;
        case 4: return x;
        case 5: return -x;
        case 6: return y;
        default: return -y;
    }
}

}  // namespace

float Mathf::PerlinNoise(float x, float y) {
    const auto& p = Table().p;
    float fx = std::floor(x), fy = std::floor(y);
    // Floor and mask also handle negatives: x = -0.25 gives cell 255 with xf = 0.75. The pattern
    // repeats every 256 units.
    int xi = static_cast<int>(static_cast<long long>(fx) & 255);
    int yi = static_cast<int>(static_cast<long long>(fy) & 255);
    float xf = x - fx, yf = y - fy;
    float u = Fade(xf), v = Fade(yf);
    // The largest index is 255 + 255 + 1 = 511, the last entry of the doubled table.
    int aa = p[p[xi] + yi], ab = p[p[xi] + yi + 1];
    int ba = p[p[xi + 1] + yi], bb = p[p[xi + 1] + yi + 1];
    float x1 = LerpUnclamped(Grad(aa, xf, yf), Grad(ba, xf - 1.0f, yf), u);
    float x2 = LerpUnclamped(Grad(ab, xf, yf - 1.0f), Grad(bb, xf - 1.0f, yf - 1.0f), u);
    float n = LerpUnclamped(x1, x2, v);  // about -1..1
    return Clamp01(0.5f + 0.5f * n);
}

}  // namespace engine
