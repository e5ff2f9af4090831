/*
 * Turns a slip vector into a friction force by asking a one-dimensional curve for the force at the
 * slip's length and pointing the result against the slip. Grip is therefore the same in all
 * directions, and the adherent limit is a circle in slip space. The curve object reads the
 * settings of the model that owns it through a pointer, so copying a model has to clone the curve
 * onto the copy's own settings.
 */
#include "vehicle/sim/KzTireFriction.h"

#include "vehicle/sim/KzTireFrictionCurves.h"

#include <cmath>

namespace vehicle {

namespace {
float Length(const engine::Vector2& v) { return std::sqrt(v.x * v.x + v.y * v.y); }
}  // namespace

KzTireFriction::KzTireFriction() { SetupFrictionCurves(); }

KzTireFriction::KzTireFriction(Type curveType) : type(curveType) { SetupFrictionCurves(); }

KzTireFriction::~KzTireFriction() = default;

// Cloning relies on settings being declared before m_curve: the curve constructors read and
// correct the settings, which must already be copied.
KzTireFriction::KzTireFriction(const KzTireFriction& other)
    : type(other.type), settings(other.settings), m_curve(other.m_curve->Clone(settings)) {}

KzTireFriction& KzTireFriction::operator=(const KzTireFriction& other) {
    if (this != &other) {
        type = other.type;
        settings = other.settings;
        // Sharing or copying the pointer as it is would leave this curve reading the other
        // object's settings.
        m_curve = other.m_curve->Clone(settings);
    }
    return *this;
}

void KzTireFriction::SetupFrictionCurves() {
    switch (type) {
        case Type::Constant: m_curve = std::make_unique<ConstantFriction>(settings); break;
        case Type::Lineal: m_curve = std::make_unique<LinealFriction>(settings); break;
        case Type::Smooth: m_curve = std::make_unique<SmoothFriction>(settings); break;
        case Type::Parametric: m_curve = std::make_unique<ParametricFriction>(settings); break;
        case Type::Pacejka: m_curve = std::make_unique<PacejkaFriction>(settings); break;
        default:
            // Not a known curve: keep the previous one. A first build always has a curve to answer.
            if (!m_curve) m_curve = std::make_unique<SmoothFriction>(settings);
            break;
    }
}

engine::Vector2 KzTireFriction::GetForce(const ContactPatch& cp) const {
    const float magnitude = Length(cp.slip);
    if (magnitude <= 1e-5f) return {0.0f, 0.0f};
    // Dividing by the magnitude leaves only the slip's direction: slip (3, 4) with a curve force
    // of 1000 gives (−600, −800). The early return above keeps this division away from zero.
    const float f = -m_curve->EvaluateForce(magnitude, cp) / magnitude;
    return {cp.slip.x * f, cp.slip.y * f};
}

bool KzTireFriction::IsAdherentSlip(const ContactPatch& cp) const {
    return Length(cp.slip) < m_curve->GetAdherentSlip(cp);
}

float KzTireFriction::GetAdherentSlipForward(const ContactPatch& cp) const {
    const float sa = m_curve->GetAdherentSlip(cp);
    const float x = cp.slip.x;
    // Solves x² + y² = sa² for the missing component: sa = 0.5 and x = 0.3 leave 0.4.
    return sa > std::fabs(x) ? std::sqrt(sa * sa - x * x) : 0.0f;
}

float KzTireFriction::GetAdherentSlipSideways(const ContactPatch& cp) const {
    const float sa = m_curve->GetAdherentSlip(cp);
    const float y = cp.slip.y;
    return sa > std::fabs(y) ? std::sqrt(sa * sa - y * y) : 0.0f;
}

engine::Vector2 KzTireFriction::GetAdherentSlipBounds(const ContactPatch& cp) const {
    const float s = m_curve->GetAdherentSlip(cp);
    return {s, s};
}

engine::Vector2 KzTireFriction::GetPeakSlipBounds(const ContactPatch& cp) const {
    const float s = m_curve->GetPeakSlip(cp);
    return {s, s};
}

engine::Vector2 KzTireFriction::GetLimitSlipBounds(const ContactPatch& cp) const {
    const float s = m_curve->GetLimitSlip(cp);
    return {s, s};
}

engine::Vector2 KzTireFriction::GetAdherentForce(const ContactPatch& cp) const {
    const float sa = m_curve->GetAdherentSlip(cp);
    if (!(sa > 0.0f)) return {0.0f, 0.0f};  // a curve without adherent region (flat Pacejka) has no static force
    // With sa = 0.5, coefficient 0.95 and load 1000, k is −1900, so a slip of 0.25 gives −475.
    // Nothing caps the result, so it fits the curve only up to the adherent slip.
    const float k = -(m_curve->EvaluateForce(sa, cp) / sa);
    return {cp.slip.x * k, cp.slip.y * k};
}

}  // namespace vehicle
