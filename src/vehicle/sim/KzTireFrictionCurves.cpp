/*
 * Computes the friction coefficient for a slip magnitude with five interchangeable curves and
 * multiplies it by the load. Constructing a curve corrects the shared settings in place, so the
 * evaluation code can rely on ordered points and bounded factors. The three-point curves read
 * their points from the settings on each call, while Pacejka finds its points once by scanning the
 * formula and keeps them. Up to the adherent slip each of these curves answers a flat coefficient,
 * not one that falls to zero; the linear static force is built by KzTireFriction.
 */
#include "vehicle/sim/KzTireFrictionCurves.h"

#include <algorithm>
#include <cmath>

namespace vehicle {

// --- CurveBase ---

float KzTireFriction::CurveBase::EvaluateForce(float, const ContactPatch&) const { return 1.0f; }
float KzTireFriction::CurveBase::GetAdherentSlip(const ContactPatch&) const { return 0.5f; }
float KzTireFriction::CurveBase::GetPeakSlip(const ContactPatch&) const { return 1.5f; }
float KzTireFriction::CurveBase::GetLimitSlip(const ContactPatch&) const { return 4.0f; }

// --- Settings ---

void KzTireFriction::Settings::ApplyAPLConstraints() {
    // Each slip is raised to the one before it, so 2, 1.5 and 1 become 2, 2 and 2. The 0.01 floor
    // also keeps the adherent slip usable as a divisor. This runs when a curve is built, so later
    // edits to the settings are not reordered until a rebuild.
    adherent.x = std::max(0.01f, adherent.x);
    peak.x = std::max(adherent.x, peak.x);
    limit.x = std::max(peak.x, limit.x);
    adherent.y = std::max(0.0f, adherent.y);
    peak.y = std::max(0.0f, peak.y);
    limit.y = std::max(0.0f, limit.y);
    // The peak wins over the other two heights: an adherent 0.95 under a peak of 0.8 is lowered to
    // 0.8.
    adherent.y = std::min(peak.y, adherent.y);
    limit.y = std::min(peak.y, limit.y);
}

// --- Constant ---

KzTireFriction::ConstantFriction::ConstantFriction(Settings& params) : CurveBase(params) {
    // Only the adherent point is corrected, because this curve reads nothing else; peak and limit
    // stay as entered.
    params.adherent.x = std::max(0.01f, params.adherent.x);
    params.adherent.y = std::max(0.0f, params.adherent.y);
}

float KzTireFriction::ConstantFriction::EvaluateForce(float, const ContactPatch& cp) const {
    return cp.load * m_params->adherent.y;
}

// With a single level there is no separate peak or sliding point, so all three slips coincide.
float KzTireFriction::ConstantFriction::GetAdherentSlip(const ContactPatch&) const { return m_params->adherent.x; }
float KzTireFriction::ConstantFriction::GetPeakSlip(const ContactPatch&) const { return m_params->adherent.x; }
float KzTireFriction::ConstantFriction::GetLimitSlip(const ContactPatch&) const { return m_params->adherent.x; }

std::unique_ptr<KzTireFriction::CurveBase> KzTireFriction::ConstantFriction::Clone(Settings& params) const {
    return std::make_unique<ConstantFriction>(params);
}

// --- Adherent, peak and limit points ---

KzTireFriction::ThreePointCurve::ThreePointCurve(Settings& params) : CurveBase(params) { params.ApplyAPLConstraints(); }

float KzTireFriction::ThreePointCurve::GetAdherentSlip(const ContactPatch&) const { return m_params->adherent.x; }
float KzTireFriction::ThreePointCurve::GetPeakSlip(const ContactPatch&) const { return m_params->peak.x; }
float KzTireFriction::ThreePointCurve::GetLimitSlip(const ContactPatch&) const { return m_params->limit.x; }

// --- Lineal ---

float KzTireFriction::LinealFriction::FastLerp(const engine::Vector2& P0, const engine::Vector2& P1, float x) {
    // Needs P1.x ≠ P0.x. The strict comparisons in EvaluateForce ensure it, since a segment of
    // zero width is never selected. From (0.5, 0.95) to (1.5, 1.1), x = 1 gives 1.025.
    return P0.y + (x - P0.x) * (P1.y - P0.y) / (P1.x - P0.x);
}

float KzTireFriction::LinealFriction::EvaluateForce(float s, const ContactPatch& cp) const {
    const Settings& p = *m_params;
    float coefficient;
    if (s <= p.adherent.x)
        coefficient = p.adherent.y;
    else if (s < p.peak.x)
        coefficient = FastLerp(p.adherent, p.peak, s);
    else if (s < p.limit.x)
        coefficient = FastLerp(p.peak, p.limit, s);
    else
        coefficient = p.limit.y;
    return cp.load * coefficient;
}

std::unique_ptr<KzTireFriction::CurveBase> KzTireFriction::LinealFriction::Clone(Settings& params) const {
    return std::make_unique<LinealFriction>(params);
}

// --- Smooth ---

float KzTireFriction::SmoothFriction::CubicLerp(float x, const engine::Vector2& P0, const engine::Vector2& P1) {
    const float t = (x - P0.x) / (P1.x - P0.x);
    const float t2 = t * t;
    const float t3 = t2 * t;
    // The two weights add up to 1 and have zero slope at t = 0 and t = 1, so neighbouring segments
    // meet without a kink. From (0.5, 0.95) to (1.5, 1.1), x = 0.75 gives t = 0.25, a weight of
    // 0.156 and a coefficient of about 0.973.
    return P1.y * (3.0f * t2 - 2.0f * t3) + P0.y * (2.0f * t3 - 3.0f * t2 + 1.0f);
}

float KzTireFriction::SmoothFriction::EvaluateForce(float s, const ContactPatch& cp) const {
    const Settings& p = *m_params;
    float coefficient;
    if (s <= p.adherent.x)
        coefficient = p.adherent.y;
    else if (s < p.peak.x)
        coefficient = CubicLerp(s, p.adherent, p.peak);
    else if (s < p.limit.x)
        coefficient = CubicLerp(s, p.peak, p.limit);
    else
        coefficient = p.limit.y;
    return cp.load * coefficient;
}

std::unique_ptr<KzTireFriction::CurveBase> KzTireFriction::SmoothFriction::Clone(Settings& params) const {
    return std::make_unique<SmoothFriction>(params);
}

// --- Parametric ---

float KzTireFriction::ParametricFriction::TangentLerp(float x, const engine::Vector2& P0, const engine::Vector2& P1,
                                                      float a, float b) {
    const float t = (x - P0.x) / (P1.x - P0.x);
    const float t2 = t * t;
    const float t3 = t2 * t;
    // The factor 3 sets the scale of a and b: with both at 1/3 the tangents equal the rise and the
    // cubic collapses to a straight line, while with both at 0 it equals SmoothFriction's
    // CubicLerp.
    const float k = 3.0f * (P1.y - P0.y);
    return P1.y * (3.0f * t2 - 2.0f * t3) + P0.y * (2.0f * t3 - 3.0f * t2 + 1.0f) + k * a * (t3 - 2.0f * t2 + t) +
           k * b * (t3 - t2);
}

float KzTireFriction::ParametricFriction::EvaluateForce(float s, const ContactPatch& cp) const {
    const Settings& p = *m_params;
    float coefficient;
    if (s <= p.adherent.x)
        coefficient = p.adherent.y;
    else if (s < p.peak.x)
        coefficient = TangentLerp(s, p.adherent, p.peak, p.a, p.b);
    else if (s < p.limit.x)
        coefficient = TangentLerp(s, p.peak, p.limit, p.c, p.d);
    else
        coefficient = p.limit.y;
    return cp.load * coefficient;
}

std::unique_ptr<KzTireFriction::CurveBase> KzTireFriction::ParametricFriction::Clone(Settings& params) const {
    return std::make_unique<ParametricFriction>(params);
}

// --- Pacejka ---

KzTireFriction::PacejkaFriction::PacejkaFriction(Settings& params) : CurveBase(params) {
    // The factors are bounded before the scan uses them; B in particular divides there, so its
    // floor keeps 1 / B at 10 or less.
    params.A = std::max(params.A, 0.01f);
    params.D = std::max(params.D, 0.0f);
    params.B = std::max(params.B, 0.1f);
    params.C = std::clamp(params.C, 1.0f, 2.0f);
    params.E = std::min(params.E, 1.0f);
    GetPacejkaPoints(params.A, params.B, params.C, params.D, params.E, m_adherent, m_peak, m_limit);
}

// Takes over the computed points instead of scanning again, which is right only if params holds
// the same factors that computed was built from.
KzTireFriction::PacejkaFriction::PacejkaFriction(Settings& params, const PacejkaFriction& computed)
    : CurveBase(params), m_adherent(computed.m_adherent), m_peak(computed.m_peak), m_limit(computed.m_limit) {}

float KzTireFriction::PacejkaFriction::Pacejka(float s, float B, float C, float D, float E) {
    const float Bs = B * s;
    // The sine peaks at D, where C times the outer arctangent reaches π/2. With C = 1 it only
    // approaches that value, so the curve has no true peak.
    return D * std::sin(C * std::atan(Bs - E * (Bs - std::atan(Bs))));
}

void KzTireFriction::PacejkaFriction::GetPacejkaPoints(float A, float B, float C, float D, float E,
                                                       engine::Vector2& adherent, engine::Vector2& peak,
                                                       engine::Vector2& limit) {
    constexpr float step = 0.01f;
    float sPrev = 0.0f;
    float fPrev = Pacejka(0.0f, B, C, D, E);
    bool adherentFound = false;
    bool peakFound = false;
    // Walks the curve in steps of 0.01 m/s up to 15 m/s, looking at the change between
    // neighbouring samples.
    for (;;) {
        const float s = sPrev + step;
        const float f = Pacejka(s, B, C, D, E);

        // Catches the step in which the curve climbs past A. The strict A < f makes f − fPrev
        // positive, so the interpolation cannot divide by zero.
        if (!adherentFound && fPrev <= A && A < f) {
            adherent.x = sPrev + (s - sPrev) * (A - fPrev) / (f - fPrev);
            // Taken from the formula rather than set to A, so the flat adherent part joins the
            // curve without a jump.
            adherent.y = Pacejka(adherent.x, B, C, D, E);
            adherentFound = true;
        }

        bool testLimit = peakFound;
        // The first step that does not rise puts the peak at the previous sample.
        if (!peakFound && f <= fPrev) {
            peak = {sPrev, fPrev};
            testLimit = true;
        }
        if (testLimit) {
            // The slope is also nearly zero around the peak itself, so the limit must lie more
            // than 1 / B beyond it, 1.25 m/s for B = 0.8, before a slope under 0.01 counts as
            // flattened out.
            if (sPrev > peak.x + 1.0f / B && std::fabs(f - fPrev) / step < 0.01f) {
                limit = {s, Pacejka(s, B, C, D, E)};
                break;
            }
            peakFound = true;
        }

        // Ends the scan for curves that have not flattened by then; one that is still rising gets
        // its peak and limit at the same point.
        if (s >= 15.0f) {
            limit = {15.0f, Pacejka(15.0f, B, C, D, E)};
            if (!peakFound) peak = limit;
            peakFound = true;
            break;
        }
        sPrev = s;
        fPrev = f;
    }
    // A was never crossed, for example A = 1.2 with D = 1.1. With D = 0 the first step already
    // sets the peak at slip 0, so the adherent slip becomes 0 as well.
    if (!adherentFound) adherent = peak;
}

float KzTireFriction::PacejkaFriction::EvaluateForce(float s, const ContactPatch& cp) const {
    // B to E are read live but the three points are stored, so changed factors need a rebuild to
    // keep the middle part and the flat ends joined.
    const Settings& p = *m_params;
    float coefficient;
    if (s <= m_adherent.x)
        coefficient = m_adherent.y;
    else if (s > m_limit.x)
        coefficient = m_limit.y;
    else
        coefficient = Pacejka(s, p.B, p.C, p.D, p.E);
    return cp.load * coefficient;
}

float KzTireFriction::PacejkaFriction::GetAdherentSlip(const ContactPatch&) const { return m_adherent.x; }
float KzTireFriction::PacejkaFriction::GetPeakSlip(const ContactPatch&) const { return m_peak.x; }
float KzTireFriction::PacejkaFriction::GetLimitSlip(const ContactPatch&) const { return m_limit.x; }

std::unique_ptr<KzTireFriction::CurveBase> KzTireFriction::PacejkaFriction::Clone(Settings& params) const {
    return std::unique_ptr<CurveBase>(new PacejkaFriction(params, *this));
}

}  // namespace vehicle
