#pragma once
// CommonTools: small curve and mapping routines shared by the drivetrain blocks.
//
// TangentLerp draws the engine's torque curve segments, BiasedLerp shapes the torque converter's
// locking curve, FastLerp blends the automatic gearbox between two gears and Lin2Log compresses
// large numbers for the force displays. Everything is single precision and allocation free.

namespace vehicle {

class CommonTools {
public:
    /// Cache of the exponent BiasWithContext derives from a bias, so that the logarithm is worked
    /// out again only when the bias changes.
    struct BiasLerpContext {
        float lastBias = -1.0f;     ///< Bias the cached exponent belongs to; −1 = nothing cached
        float lastExponent = 0.0f;  ///< Exponent −1.4427 · ln(lastBias)
    };

    /// Cubic Hermite segment from (x0, y0) to (x1, y1). a and b are the end tangents as fractions
    /// of the chord (a = b = 1/3: straight line; a = b = 0: smooth S with flat ends). t is not
    /// clamped: outside x0..x1 the cubic is extrapolated.
    static float TangentLerp(float x0, float y0, float x1, float y1, float a, float b, float x);

    /// Bias curve x^e with e = −1.4427 · ln(bias) (so that 0.5^e = bias and bias 0.5 is the
    /// identity); x ≤ 0 gives 0, x ≥ 1 gives 1, else bias ≤ 0 gives 0 and bias ≥ 1 gives 1.
    static float BiasRaw(float x, float bias);
    /// BiasRaw with the exponent cached in ctx.
    static float BiasWithContext(float x, float bias, BiasLerpContext& ctx);
    /// Odd-symmetric bias curve: a bias below 0.5 bends it down (slow start), above 0.5 up.
    static float BiasedLerp(float x, float bias, BiasLerpContext& ctx);

    /// Unclamped linear blend a + (b − a) · t.
    static float FastLerp(float a, float b, float t) { return a + (b - a) * t; }

    /// Logarithmic mapping ln(|x| + 1) · sign(x).
    static float Lin2Log(float x);
};

}  // namespace vehicle
