#pragma once
// The five friction curves of KzTireFriction. Each maps the slip magnitude s (m/s) to a friction
// coefficient and returns load × coefficient. The constructors correct the settings in place so
// that no curve folds back.

#include "vehicle/sim/KzTireFriction.h"

namespace vehicle {

/// The adherent coefficient at every slip.
class KzTireFriction::ConstantFriction : public CurveBase {
public:
    explicit ConstantFriction(Settings& params);
    float EvaluateForce(float slip, const ContactPatch& cp) const override;
    float GetAdherentSlip(const ContactPatch& cp) const override;
    float GetPeakSlip(const ContactPatch& cp) const override;
    float GetLimitSlip(const ContactPatch& cp) const override;
    std::unique_ptr<CurveBase> Clone(Settings& params) const override;
};

/// A curve through the settings' adherent, peak and limit points: flat to the adherent point,
/// one segment to the peak and one to the limit, flat beyond. The constructor keeps the points in
/// order (Settings::ApplyAPLConstraints).
class KzTireFriction::ThreePointCurve : public CurveBase {
public:
    explicit ThreePointCurve(Settings& params);
    float GetAdherentSlip(const ContactPatch& cp) const override;
    float GetPeakSlip(const ContactPatch& cp) const override;
    float GetLimitSlip(const ContactPatch& cp) const override;
};

/// Straight lines to the peak and the limit.
class KzTireFriction::LinealFriction : public ThreePointCurve {
public:
    using ThreePointCurve::ThreePointCurve;
    float EvaluateForce(float slip, const ContactPatch& cp) const override;
    std::unique_ptr<CurveBase> Clone(Settings& params) const override;
    /// y0 + (x − x0)·(y1 − y0)/(x1 − x0).
    static float FastLerp(const engine::Vector2& P0, const engine::Vector2& P1, float x);
};

/// Smoothstep segments (flat at both ends of each segment).
class KzTireFriction::SmoothFriction : public ThreePointCurve {
public:
    using ThreePointCurve::ThreePointCurve;
    float EvaluateForce(float slip, const ContactPatch& cp) const override;
    std::unique_ptr<CurveBase> Clone(Settings& params) const override;
    /// y1·(3t² − 2t³) + y0·(2t³ − 3t² + 1) with t = (x − x0)/(x1 − x0).
    static float CubicLerp(float x, const engine::Vector2& P0, const engine::Vector2& P1);
};

/// Hermite segments whose end tangents are set by a, b (first) and c, d.
class KzTireFriction::ParametricFriction : public ThreePointCurve {
public:
    using ThreePointCurve::ThreePointCurve;
    float EvaluateForce(float slip, const ContactPatch& cp) const override;
    std::unique_ptr<CurveBase> Clone(Settings& params) const override;
    /// Smoothstep plus k·a·(t³ − 2t² + t) + k·b·(t³ − t²), k = 3·(y1 − y0); a = b = 1/3 is the line.
    static float TangentLerp(float x, const engine::Vector2& P0, const engine::Vector2& P1, float a, float b);
};

/// The Magic Formula, flat before its adherent point and after its limit point.
class KzTireFriction::PacejkaFriction : public CurveBase {
public:
    explicit PacejkaFriction(Settings& params);
    float EvaluateForce(float slip, const ContactPatch& cp) const override;
    float GetAdherentSlip(const ContactPatch& cp) const override;
    float GetPeakSlip(const ContactPatch& cp) const override;
    float GetLimitSlip(const ContactPatch& cp) const override;
    std::unique_ptr<CurveBase> Clone(Settings& params) const override;

    /// D·sin(C·atan(B·s − E·(B·s − atan(B·s)))).
    static float Pacejka(float slip, float B, float C, float D, float E);
    /// Marches the formula in steps of 0.01 slip (to 15 at most) for its adherent point (where it
    /// rises through A), its peak and the start of its flat tail.
    static void GetPacejkaPoints(float A, float B, float C, float D, float E, engine::Vector2& adherent,
                                 engine::Vector2& peak, engine::Vector2& limit);

    engine::Vector2 m_adherent;  ///< (slip, coefficient) where the curve rises through A
    engine::Vector2 m_peak;      ///< (slip, coefficient) of the peak
    engine::Vector2 m_limit;     ///< (slip, coefficient) where the curve has flattened

private:
    PacejkaFriction(Settings& params, const PacejkaFriction& computed);
};

}  // namespace vehicle
