// The axis and angle conventions every layer relies on: x right, y up, z forward; positive yaw
// turns +z toward +x; Euler angles in degrees applied z, then x, then y; heading = atan2(x, z).
#include "engine/math/Math.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

void ExpectNear(const Vector3& a, const Vector3& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol) << "x";
    EXPECT_NEAR(a.y, b.y, tol) << "y";
    EXPECT_NEAR(a.z, b.z, tol) << "z";
}

// Same rotation: a quaternion and its negation both count.
void ExpectSameRotation(const Quaternion& a, const Quaternion& b) {
    EXPECT_NEAR(std::fabs(Quaternion::Dot(a, b)), 1.0f, 1e-4f);
}

}  // namespace

TEST(MathConventions, RightIsCrossOfUpAndForward) {
    ExpectNear(Vector3::Cross(Vector3::up(), Vector3::forward()), Vector3::right());
    ExpectNear(Vector3::Cross(Vector3::right(), Vector3::up()), Vector3::forward());
}

TEST(MathConventions, PositiveRotationsTurnTheWayTheAxesSay) {
    struct Row {
        Vector3 euler, in, out;
    } rows[] = {
        {{0, 90, 0}, Vector3::forward(), Vector3::right()},  // yaw right: +z → +x (seen from above)
        {{0, -90, 0}, Vector3::forward(), Vector3::left()},  // yaw left
        {{90, 0, 0}, Vector3::forward(), Vector3::down()},   // pitch: nose down
        {{0, 0, 90}, Vector3::right(), Vector3::up()},       // roll: +x → +y
        {{0, 180, 0}, Vector3::right(), Vector3::left()},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "euler " << r.euler.x << "," << r.euler.y << "," << r.euler.z);
        ExpectNear(Quaternion::Euler(r.euler) * r.in, r.out);
        ExpectNear(Matrix4x4::Rotate(Quaternion::Euler(r.euler)).MultiplyVector(r.in), r.out);
    }
}

TEST(MathConventions, EulerAppliesZThenXThenY) {
    Quaternion q = Quaternion::Euler(30, 40, 50);
    Quaternion manual = Quaternion::AngleAxis(40, Vector3::up()) * Quaternion::AngleAxis(30, Vector3::right()) *
                        Quaternion::AngleAxis(50, Vector3::forward());
    ExpectSameRotation(q, manual);
    // And visibly not another order: x first would put a different vector here.
    Quaternion xFirst = Quaternion::AngleAxis(40, Vector3::up()) * Quaternion::AngleAxis(50, Vector3::forward()) *
                        Quaternion::AngleAxis(30, Vector3::right());
    EXPECT_GT((q * Vector3::forward() - xFirst * Vector3::forward()).magnitude(), 0.1f);
}

TEST(MathConventions, EulerAnglesRoundTripIn0To360) {
    const Vector3 cases[] = {{0, 0, 0},      {10, 20, 30}, {-10, -20, -30}, {80, 270, 5},
                             {45, 135, 350}, {0, 359, 0},  {89.5f, 10, 20}};
    for (const Vector3& e : cases) {
        SCOPED_TRACE(testing::Message() << e.x << "," << e.y << "," << e.z);
        Vector3 back = Quaternion::Euler(e).eulerAngles();
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
        ExpectSameRotation(Quaternion::Euler(back), Quaternion::Euler(e));
        EXPECT_NEAR(Mathf::DeltaAngle(back.y, e.y), 0.0f, 0.05f);
    }
    // Straight down (gimbal lock) still gives a rotation that matches.
    Quaternion down = Quaternion::Euler(90, 30, 0);
    ExpectSameRotation(Quaternion::Euler(down.eulerAngles()), down);
}

TEST(MathConventions, HeadingIsAtan2OfXAndZ) {
    EXPECT_NEAR(Vector3::Heading(Vector3::forward()), 0.0f, 1e-5f);
    EXPECT_NEAR(Vector3::Heading(Vector3::right()), 90.0f, 1e-5f);
    EXPECT_NEAR(Vector3::Heading(Vector3::left()), -90.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(Vector3::Heading(Vector3::back())), 180.0f, 1e-5f);
    // The heading of a yawed forward is the yaw.
    EXPECT_NEAR(Vector3::Heading(Quaternion::Euler(0, 37, 0) * Vector3::forward()), 37.0f, 1e-3f);
    EXPECT_NEAR(Quaternion::Euler(0, 37, 0).eulerAngles().y, 37.0f, 1e-3f);
}

TEST(MathConventions, LookRotationPointsForwardAndKeepsUp) {
    Vector3 dir = Vector3(1, 0.5f, 2).normalized();
    Quaternion q = Quaternion::LookRotation(dir, Vector3::up());
    ExpectNear(q * Vector3::forward(), dir);
    EXPECT_NEAR(Vector3::Dot(q * Vector3::right(), Vector3::up()), 0.0f, 1e-5f);  // no roll
    EXPECT_GT((q * Vector3::up()).y, 0.0f);
    ExpectSameRotation(Quaternion::LookRotation(Vector3::right()), Quaternion::Euler(0, 90, 0));
    // Degenerate inputs still give a unit rotation.
    ExpectNear(Quaternion::LookRotation(Vector3::up()) * Vector3::forward(), Vector3::up());
    ExpectSameRotation(Quaternion::LookRotation(Vector3::zero()), Quaternion::identity());
}

TEST(MathConventions, SignedAngleIsPositiveForATurnAboutTheAxis) {
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward(), Vector3::right(), Vector3::up()), 90.0f, 1e-4f);
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward(), Vector3::left(), Vector3::up()), -90.0f, 1e-4f);
}

TEST(Quaternions, CompositionInverseAndInterpolation) {
    Quaternion a = Quaternion::Euler(10, 70, -20), b = Quaternion::Euler(-40, 10, 60);
    Vector3 v{0.3f, -1.2f, 2.0f};
    ExpectNear((a * b) * v, a * (b * v));
    ExpectNear(Quaternion::Inverse(a) * (a * v), v);
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), Quaternion::Euler(0, 90, 0)), 90.0f, 1e-3f);
    Quaternion half = Quaternion::Slerp(Quaternion::identity(), Quaternion::Euler(0, 90, 0), 0.5f);
    ExpectSameRotation(half, Quaternion::Euler(0, 45, 0));
    Quaternion step = Quaternion::RotateTowards(Quaternion::identity(), Quaternion::Euler(0, 90, 0), 30.0f);
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), step), 30.0f, 1e-3f);
    ExpectNear(Quaternion::FromToRotation(Vector3::up(), Vector3::forward()) * Vector3::up(), Vector3::forward());
    ExpectNear(Quaternion::FromToRotation(Vector3::up(), Vector3::down()) * Vector3::up(), Vector3::down());
}

TEST(Matrices, TrsMatchesTransformOfAPointAndInverts) {
    Vector3 t{1, 2, 3}, s{2, 3, 4};
    Quaternion r = Quaternion::Euler(20, 30, 40);
    Matrix4x4 m = Matrix4x4::TRS(t, r, s);
    Vector3 p{0.5f, -1, 2};
    ExpectNear(m.MultiplyPoint3x4(p), t + r * Vector3::Scale(s, p));
    ExpectNear(m.inverse().MultiplyPoint3x4(m.MultiplyPoint3x4(p)), p);
    EXPECT_NEAR(m.determinant(), 2.0f * 3.0f * 4.0f, 1e-3f);
    EXPECT_EQ(Matrix4x4::Scale({1, 0, 1}).inverse(), Matrix4x4::zero());  // singular
    // Column-major storage: translation sits in elements 12..14.
    EXPECT_EQ(Matrix4x4::Translate({7, 8, 9}).data()[12], 7.0f);
    // Perspective maps the near plane to -1 and the far plane to +1 in clip depth.
    Matrix4x4 proj = Matrix4x4::Perspective(60, 1.5f, 0.5f, 100.0f);
    EXPECT_NEAR(proj.MultiplyPoint({0, 0, -0.5f}).z, -1.0f, 1e-4f);
    EXPECT_NEAR(proj.MultiplyPoint({0, 0, -100.0f}).z, 1.0f, 1e-4f);
}
