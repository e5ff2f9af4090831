// Tire friction curves: characteristic points, setting corrections and the static-grip queries.

#include "vehicle/sim/KzTireFrictionCurves.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vehicle {
namespace {

using Type = KzTireFriction::Type;

KzTireFriction::ContactPatch Contact(float sx, float sy, float load) {
    KzTireFriction::ContactPatch cp;
    cp.slip = {sx, sy};
    cp.load = load;
    return cp;
}

struct CurveCase {
    const char* what;
    Type type;
    float slip;         // slip magnitude (m/s), applied forward
    float load;         // N
    float expectForce;  // magnitude (N), opposite to the slip
    float tolerance;
};

class CurvePoints : public ::testing::TestWithParam<CurveCase> {};

TEST_P(CurvePoints, ForceOpposesSlipWithCurveMagnitude) {
    const CurveCase& c = GetParam();
    KzTireFriction tire(c.type);
    for (const float sign : {1.0f, -1.0f}) {
        const engine::Vector2 f = tire.GetForce(Contact(0.0f, sign * c.slip, c.load));
        EXPECT_NEAR(f.y, -sign * c.expectForce, c.tolerance) << c.what;
        EXPECT_EQ(f.x, 0.0f) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Defaults, CurvePoints,
    ::testing::Values(
        // Smooth (the default): flat 0.95 to the adherent point, 1.1 at the peak, 0.8 from the limit
        CurveCase{"smooth adherent", Type::Smooth, 0.3f, 4000.0f, 3800.0f, 0.01f},
        CurveCase{"smooth peak", Type::Smooth, 1.5f, 4000.0f, 4400.0f, 0.01f},
        CurveCase{"smooth limit", Type::Smooth, 4.0f, 4000.0f, 3200.0f, 0.01f},
        CurveCase{"smooth beyond limit", Type::Smooth, 9.0f, 4000.0f, 3200.0f, 0.01f},
        CurveCase{"smooth mid-rise is the mean", Type::Smooth, 1.0f, 1000.0f, 1025.0f, 0.01f},
        // Constant: the adherent coefficient everywhere
        CurveCase{"constant small slip", Type::Constant, 0.1f, 1000.0f, 950.0f, 0.01f},
        CurveCase{"constant large slip", Type::Constant, 8.0f, 1000.0f, 950.0f, 0.01f},
        // Lineal: straight segments
        CurveCase{"lineal quarter rise", Type::Lineal, 0.75f, 1000.0f, 987.5f, 0.01f},
        CurveCase{"lineal peak", Type::Lineal, 1.5f, 1000.0f, 1100.0f, 0.01f},
        CurveCase{"lineal fall midpoint", Type::Lineal, 2.75f, 1000.0f, 950.0f, 0.01f},
        CurveCase{"lineal limit", Type::Lineal, 4.0f, 1000.0f, 800.0f, 0.01f},
        // Parametric: default tangents a = b = d = 0, c = 0.5 bend the falling segment below smoothstep
        CurveCase{"parametric rise = smoothstep", Type::Parametric, 1.0f, 1000.0f, 1025.0f, 0.01f},
        CurveCase{"parametric fall bent by c", Type::Parametric, 2.75f, 1000.0f, 893.75f, 0.01f},
        CurveCase{"parametric limit", Type::Parametric, 4.0f, 1000.0f, 800.0f, 0.01f},
        // Pacejka: flat below its adherent point, the formula between, flat after its limit
        CurveCase{"pacejka flat start", Type::Pacejka, 0.2f, 1000.0f, 950.0f, 0.5f},
        CurveCase{"pacejka peak", Type::Pacejka, 1.43f, 1000.0f, 1100.0f, 1.0f},
        CurveCase{"pacejka flat tail", Type::Pacejka, 12.0f, 1000.0f, 848.2f, 0.5f}));

TEST(TireFriction, PacejkaPointsOfTheDefaultFactors) {
    KzTireFriction tire(Type::Pacejka);
    const auto cp = Contact(0.0f, 0.0f, 1.0f);
    engine::Vector2 adherent, peak, limit;
    KzTireFriction::PacejkaFriction::GetPacejkaPoints(0.95f, 0.8f, 1.5f, 1.1f, -2.0f, adherent, peak, limit);
    EXPECT_NEAR(adherent.x, 0.841f, 0.001f);
    EXPECT_NEAR(adherent.y, 0.950f, 0.001f);
    EXPECT_NEAR(peak.x, 1.43f, 0.005f);
    EXPECT_NEAR(peak.y, 1.10f, 0.001f);
    EXPECT_NEAR(limit.x, 7.73f, 0.005f);
    EXPECT_NEAR(limit.y, 0.848f, 0.001f);
    EXPECT_FLOAT_EQ(tire.GetAdherentSlipBounds(cp).x, adherent.x);
    EXPECT_FLOAT_EQ(tire.GetPeakSlipBounds(cp).y, peak.x);
    EXPECT_FLOAT_EQ(tire.GetLimitSlipBounds(cp).x, limit.x);
}

TEST(TireFriction, CharacteristicSlipsOfEachCurve) {
    struct Row {
        Type type;
        float adherent, peak, limit;
    };
    const Row rows[] = {
        {Type::Constant, 0.5f, 0.5f, 0.5f},  // a constant curve has one point for all three
        {Type::Lineal, 0.5f, 1.5f, 4.0f},
        {Type::Smooth, 0.5f, 1.5f, 4.0f},
        {Type::Parametric, 0.5f, 1.5f, 4.0f},
    };
    const auto cp = Contact(0.0f, 0.0f, 1000.0f);
    for (const Row& r : rows) {
        KzTireFriction tire(r.type);
        EXPECT_FLOAT_EQ(tire.GetAdherentSlipBounds(cp).x, r.adherent) << static_cast<int>(r.type);
        EXPECT_FLOAT_EQ(tire.GetPeakSlipBounds(cp).x, r.peak) << static_cast<int>(r.type);
        EXPECT_FLOAT_EQ(tire.GetLimitSlipBounds(cp).x, r.limit) << static_cast<int>(r.type);
    }
}

TEST(TireFriction, EveryCurveIsContinuousAtItsCharacteristicPoints) {
    // No jump where one segment hands over to the next, and the adherent force meets the curve
    // at the adherent edge, so grip never changes abruptly as slip grows.
    for (const Type t : {Type::Constant, Type::Lineal, Type::Smooth, Type::Parametric, Type::Pacejka}) {
        KzTireFriction tire(t);
        const auto cp = Contact(0.0f, 0.0f, 1000.0f);
        const float points[] = {tire.GetAdherentSlipBounds(cp).x, tire.GetPeakSlipBounds(cp).x,
                                tire.GetLimitSlipBounds(cp).x};
        for (const float x : points) {
            const float below = tire.GetForce(Contact(0.0f, x - 1e-3f, 1000.0f)).y;
            const float above = tire.GetForce(Contact(0.0f, x + 1e-3f, 1000.0f)).y;
            EXPECT_NEAR(below, above, 1.0f) << "type " << static_cast<int>(t) << " at " << x;
        }
        const float edge = points[0];
        EXPECT_NEAR(tire.GetAdherentForce(Contact(0.0f, edge, 1000.0f)).y,
                    tire.GetForce(Contact(0.0f, edge, 1000.0f)).y, 1e-2f)
            << "type " << static_cast<int>(t);
    }
}

TEST(TireFriction, ZeroSlipHasNoForceAndDirectionFollowsSlip) {
    KzTireFriction tire;
    EXPECT_EQ(tire.GetForce(Contact(0.0f, 0.0f, 4000.0f)), engine::Vector2(0.0f, 0.0f));
    EXPECT_EQ(tire.GetForce(Contact(5e-6f, 0.0f, 4000.0f)), engine::Vector2(0.0f, 0.0f));
    // Diagonal slip of magnitude 5 (4 sideways, 3 forward): 3200 N along −slip.
    const engine::Vector2 f = tire.GetForce(Contact(4.0f, 3.0f, 4000.0f));
    EXPECT_NEAR(f.x, -3200.0f * 0.8f, 0.01f);
    EXPECT_NEAR(f.y, -3200.0f * 0.6f, 0.01f);
    // No load, no force.
    EXPECT_EQ(tire.GetForce(Contact(1.0f, 1.0f, 0.0f)), engine::Vector2(0.0f, 0.0f));
}

TEST(TireFriction, AdherentQueries) {
    KzTireFriction tire;  // adherent slip 0.5
    EXPECT_TRUE(tire.IsAdherentSlip(Contact(0.3f, 0.39f, 1000.0f)));
    EXPECT_FALSE(tire.IsAdherentSlip(Contact(0.3f, 0.4f, 1000.0f)));  // exactly 0.5: not adherent
    EXPECT_FALSE(tire.IsAdherentSlip(Contact(0.0f, 0.5f, 1000.0f)));

    EXPECT_NEAR(tire.GetAdherentSlipForward(Contact(0.3f, 0.0f, 1000.0f)), 0.4f, 1e-6f);
    EXPECT_EQ(tire.GetAdherentSlipForward(Contact(0.5f, 0.0f, 1000.0f)), 0.0f);  // sideways alone reaches it
    EXPECT_EQ(tire.GetAdherentSlipForward(Contact(-0.7f, 0.0f, 1000.0f)), 0.0f);
    EXPECT_NEAR(tire.GetAdherentSlipSideways(Contact(0.0f, -0.4f, 1000.0f)), 0.3f, 1e-6f);

    // Linear in slip inside the region, reaching the curve (950 N at 0.5) at its edge.
    const engine::Vector2 f = tire.GetAdherentForce(Contact(0.1f, -0.25f, 1000.0f));
    EXPECT_NEAR(f.x, -190.0f, 0.01f);
    EXPECT_NEAR(f.y, 475.0f, 0.01f);
}

TEST(TireFriction, SettingsAreCorrectedWhenTheCurveIsBuilt) {
    for (const Type t : {Type::Lineal, Type::Smooth, Type::Parametric}) {
        KzTireFriction tire(t);
        tire.settings.adherent = {-1.0f, 1.3f};  // slip below 0.01, coefficient above the peak
        tire.settings.peak = {0.2f, 1.2f};       // peak slip below the adherent slip
        tire.settings.limit = {0.1f, 1.5f};      // limit slip below the peak, coefficient above it
        tire.SetupFrictionCurves();
        EXPECT_FLOAT_EQ(tire.settings.adherent.x, 0.01f);
        EXPECT_FLOAT_EQ(tire.settings.peak.x, 0.2f);
        EXPECT_FLOAT_EQ(tire.settings.limit.x, 0.2f);
        EXPECT_FLOAT_EQ(tire.settings.adherent.y, 1.2f);
        EXPECT_FLOAT_EQ(tire.settings.limit.y, 1.2f);
    }
    KzTireFriction constant(Type::Constant);
    constant.settings.adherent = {0.0f, -2.0f};
    constant.SetupFrictionCurves();
    EXPECT_EQ(constant.settings.adherent, engine::Vector2(0.01f, 0.0f));

    KzTireFriction pacejka(Type::Pacejka);
    pacejka.settings.B = 0.05f;
    pacejka.settings.C = 3.0f;
    pacejka.settings.A = 0.0f;
    pacejka.settings.D = -1.0f;
    pacejka.settings.E = 4.0f;
    pacejka.SetupFrictionCurves();
    EXPECT_FLOAT_EQ(pacejka.settings.B, 0.1f);
    EXPECT_FLOAT_EQ(pacejka.settings.C, 2.0f);
    EXPECT_FLOAT_EQ(pacejka.settings.A, 0.01f);
    EXPECT_FLOAT_EQ(pacejka.settings.D, 0.0f);
    EXPECT_FLOAT_EQ(pacejka.settings.E, 1.0f);
}

TEST(TireFriction, TypeChangesActOnlyAfterRebuildAndUnknownTypeKeepsTheCurve) {
    KzTireFriction tire;  // Smooth
    const auto cp = Contact(0.0f, 1.5f, 1000.0f);
    tire.type = Type::Constant;
    EXPECT_NEAR(tire.GetForce(cp).y, -1100.0f, 0.01f);  // still Smooth
    tire.SetupFrictionCurves();
    EXPECT_NEAR(tire.GetForce(cp).y, -950.0f, 0.01f);
    tire.type = static_cast<Type>(7);
    tire.SetupFrictionCurves();
    EXPECT_NEAR(tire.GetForce(cp).y, -950.0f, 0.01f);  // Constant kept
    // Built first with an unknown type (bad saved data): it still answers, with the default curve.
    KzTireFriction unknown(static_cast<Type>(9));
    EXPECT_NEAR(unknown.GetForce(cp).y, -1100.0f, 0.01f);

    // Pacejka points stay as computed until the curve is rebuilt.
    KzTireFriction pacejka(Type::Pacejka);
    const float adherent = pacejka.GetAdherentSlipBounds(cp).x;
    pacejka.settings.B = 2.0f;
    EXPECT_EQ(pacejka.GetAdherentSlipBounds(cp).x, adherent);
    pacejka.SetupFrictionCurves();
    EXPECT_LT(pacejka.GetAdherentSlipBounds(cp).x, adherent * 0.6f);  // stiffer: grips at less slip

    // Segmented curves read the settings live; a copy reads its own settings.
    KzTireFriction smooth;
    KzTireFriction copy = smooth;
    smooth.settings.limit.y = 0.5f;
    EXPECT_NEAR(smooth.GetForce(Contact(0.0f, 6.0f, 1000.0f)).y, -500.0f, 0.01f);
    EXPECT_NEAR(copy.GetForce(Contact(0.0f, 6.0f, 1000.0f)).y, -800.0f, 0.01f);
}

TEST(TireFriction, DegeneratePacejkaStaysFinite) {
    // D = 0: the curve is flat zero; every query must stay finite (no adherent region at all).
    KzTireFriction tire(Type::Pacejka);
    tire.settings.D = 0.0f;
    tire.SetupFrictionCurves();
    const auto cp = Contact(0.2f, 0.3f, 3000.0f);
    const engine::Vector2 f = tire.GetForce(cp);
    const engine::Vector2 a = tire.GetAdherentForce(cp);
    EXPECT_TRUE(std::isfinite(f.x) && std::isfinite(f.y));
    EXPECT_TRUE(std::isfinite(a.x) && std::isfinite(a.y));
    EXPECT_FALSE(tire.IsAdherentSlip(cp));
}

}  // namespace
}  // namespace vehicle
