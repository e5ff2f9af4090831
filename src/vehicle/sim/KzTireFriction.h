#pragma once
// KzTireFriction: turns a tire's slip and load into a friction force.
//
// Slip is a sliding speed (m/s, a velocity difference, not a ratio) in the contact frame, x
// sideways and y forward. A friction curve maps the slip magnitude to a friction coefficient,
// multiplied by the load. Besides the force, the model answers the wheel block's static-grip
// questions: is the slip inside the adherent region, how much slip is left in one direction, and
// what is the force at the adherent limit. One object is shared by all wheels of a car.
//
// Every query is allocation free; the curve object is made by SetupFrictionCurves only.

#include "engine/math/Vector2.h"

#include <cstdint>
#include <memory>

namespace vehicle {

class KzTireFriction {
public:
    enum class Type : int32_t { Constant = 0, Lineal = 1, Smooth = 2, Parametric = 3, Pacejka = 4 };

    class Settings {
    public:
        engine::Vector2 adherent{
            0.5f,
            0.95f};  ///< End of the adherent region: (slip m/s, coefficient); Constant, Lineal, Smooth, Parametric
        engine::Vector2 peak{1.5f, 1.1f};  ///< Peak of the curve: (slip m/s, coefficient); Lineal, Smooth, Parametric
        engine::Vector2 limit{4.0f,
                              0.8f};  ///< Start of full sliding: (slip m/s, coefficient); Lineal, Smooth, Parametric
        float a =
            0.0f;  ///< Parametric: tangent factor at the adherent end of the adherent→peak segment (1/3 = straight)
        float b = 0.0f;   ///< Parametric: tangent factor at the peak end of the adherent→peak segment
        float c = 0.5f;   ///< Parametric: tangent factor at the peak end of the peak→limit segment
        float d = 0.0f;   ///< Parametric: tangent factor at the limit end of the peak→limit segment
        float A = 0.95f;  ///< Pacejka: coefficient at which the adherent point sits on the rising curve (≥ 0.01)
        float B = 0.8f;   ///< Pacejka: stiffness factor (≥ 0.1)
        float C = 1.5f;   ///< Pacejka: shape factor (1..2)
        float D = 1.1f;   ///< Pacejka: peak factor (≥ 0)
        float E = -2.0f;  ///< Pacejka: curvature factor (≤ 1)

        /// Keeps adherent ≤ peak ≤ limit in slip and adherent, limit ≤ peak in coefficient.
        void ApplyAPLConstraints();
    };

    class ContactPatch {
    public:
        engine::Vector2 slip;  ///< Slip velocity (m/s; x sideways, y forward)
        float load = 0.0f;     ///< Tire load (N)
    };

    class CurveBase;
    class ConstantFriction;
    class ThreePointCurve;  ///< Base of Lineal, Smooth and Parametric
    class LinealFriction;
    class SmoothFriction;
    class ParametricFriction;
    class PacejkaFriction;

    KzTireFriction();
    explicit KzTireFriction(Type curveType);
    ~KzTireFriction();
    KzTireFriction(const KzTireFriction& other);
    KzTireFriction& operator=(const KzTireFriction& other);

    Type type = Type::Smooth;  ///< Friction curve; takes effect at the next SetupFrictionCurves
    Settings settings;  ///< Read by the curve built from it: changed numbers act at once (Pacejka: after a rebuild)

    /// Builds the curve for the current type on the same settings object, correcting the settings
    /// in place. A type outside the enumeration builds nothing and keeps the previous curve.
    void SetupFrictionCurves();
    /// Hook run after the object was loaded from serialised data: rebuilds the curve.
    void OnAfterDeserialize() { SetupFrictionCurves(); }
    /// Hook run before serialisation: nothing to do.
    void OnBeforeSerialize() {}

    /// Friction force opposing the slip (zero when |slip| ≤ 1e-5).
    engine::Vector2 GetForce(const ContactPatch& cp) const;
    /// |slip| strictly below the adherent slip.
    bool IsAdherentSlip(const ContactPatch& cp) const;
    /// Forward slip that, with the current sideways slip, reaches the adherent limit (0 when the
    /// sideways slip alone reaches it).
    float GetAdherentSlipForward(const ContactPatch& cp) const;
    /// Sideways slip that, with the current forward slip, reaches the adherent limit.
    float GetAdherentSlipSideways(const ContactPatch& cp) const;
    engine::Vector2 GetAdherentSlipBounds(const ContactPatch& cp) const;
    engine::Vector2 GetPeakSlipBounds(const ContactPatch& cp) const;
    engine::Vector2 GetLimitSlipBounds(const ContactPatch& cp) const;
    /// Force inside the adherent region: linear in slip, reaching the curve at its edge.
    engine::Vector2 GetAdherentForce(const ContactPatch& cp) const;

    /// The curve in use (for tools that plot it).
    const CurveBase& curve() const { return *m_curve; }

private:
    std::unique_ptr<CurveBase> m_curve;
};

/// Abstract friction curve: the coefficient at slip magnitude s, times the load.
class KzTireFriction::CurveBase {
public:
    explicit CurveBase(Settings& params) : m_params(&params) {}
    virtual ~CurveBase() = default;

    virtual float EvaluateForce(float slip, const ContactPatch& cp) const;  ///< Base: 1
    virtual float GetAdherentSlip(const ContactPatch& cp) const;            ///< Base: 0.5
    virtual float GetPeakSlip(const ContactPatch& cp) const;                ///< Base: 1.5
    virtual float GetLimitSlip(const ContactPatch& cp) const;               ///< Base: 4
    /// The same curve (computed points included) reading another settings object.
    virtual std::unique_ptr<CurveBase> Clone(Settings& params) const = 0;

protected:
    Settings* m_params;
};

}  // namespace vehicle
