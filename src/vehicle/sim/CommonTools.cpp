/*
 * Computes cubic segments, power curves through (0, 0) and (1, 1) and a signed logarithm. The only
 * state is the BiasLerpContext, which the caller owns and BiasedLerp hands on to BiasWithContext.
 * Calls that alternate between biases on one context recompute the exponent.
 */
#include "vehicle/sim/CommonTools.h"

#include <cmath>

namespace vehicle {

float CommonTools::TangentLerp(float x0, float y0, float x1, float y1, float a, float b, float x) {
    // x0 and x1 must differ, or this divides by zero.
    const float t = (x - x0) / (x1 - x0);
    const float t2 = t * t;
    const float t3 = t2 * t;
    const float d = 3.0f * (y1 - y0);
    const float h00 = 2.0f * t3 - 3.0f * t2 + 1.0f;
    const float h10 = t3 - 2.0f * t2 + t;
    const float h01 = -2.0f * t3 + 3.0f * t2;
    const float h11 = t3 - t2;
    return h00 * y0 + h10 * (d * a) + h01 * y1 + h11 * (d * b);
}

namespace {
constexpr float kBiasLogFactor = -1.4427f;  // −1 / ln 2: bias 0.5 gives exponent 1
}

float CommonTools::BiasRaw(float x, float bias) {
    if (x <= 0.0f) return 0.0f;
    if (x >= 1.0f) return 1.0f;
    if (bias <= 0.0f) return 0.0f;
    if (bias >= 1.0f) return 1.0f;
    if (bias == 0.5f) return x;
    return std::pow(x, kBiasLogFactor * std::log(bias));
}

float CommonTools::BiasWithContext(float x, float bias, BiasLerpContext& ctx) {
    if (x <= 0.0f) return 0.0f;
    if (x >= 1.0f) return 1.0f;
    if (bias == ctx.lastBias) return std::pow(x, ctx.lastExponent);
    if (bias <= 0.0f) return 0.0f;
    if (bias >= 1.0f) return 1.0f;
    if (bias == 0.5f) return x;
    const float e = kBiasLogFactor * std::log(bias);
    ctx.lastBias = bias;
    ctx.lastExponent = e;
    return std::pow(x, e);
}

float CommonTools::BiasedLerp(float x, float bias, BiasLerpContext& ctx) {
    const float ax = std::fabs(x);
    // Above 0.5 the curve for 1 − bias is mirrored: x 0.5 with bias 0.8 gives 1 − 0.2 = 0.8, and
    // ctx then caches 0.2.
    const float r = bias > 0.5f ? 1.0f - BiasWithContext(1.0f - ax, 1.0f - bias, ctx) : BiasWithContext(ax, bias, ctx);
    return x < 0.0f ? -r : r;
}

float CommonTools::Lin2Log(float x) {
    const float m = std::log(std::fabs(x) + 1.0f);
    return x < 0.0f ? -m : m;
}

}  // namespace vehicle
