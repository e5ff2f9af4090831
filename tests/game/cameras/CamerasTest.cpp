// The chase camera swings behind the direction of travel; the fixed-offset camera keeps its
// world offset and turns with the car's heading.

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/math/Mathf.h"
#include "engine/platform/HeadlessDriver.h"
#include "game/cameras/CamSmoothFollow.h"
#include "game/cameras/Camera2.h"

#include <gtest/gtest.h>

namespace game {
namespace {

using engine::Vector3;

struct CameraWorld {
    engine::Engine engine;
    engine::HeadlessDriver driver{engine};
    engine::GameObject* target = engine::GameObject::Create("Car");
    engine::GameObject* cam = engine::GameObject::Create("Cam");
    // Moves the target by `velocity` (m/s) for `seconds`, heading along `nose`.
    void Move(const Vector3& velocity, const Vector3& nose, double seconds) {
        target->transform().SetForward(nose);
        const auto frames = static_cast<int>(seconds * 60.0);
        for (int i = 0; i < frames; ++i) {
            target->transform().SetPosition(target->transform().position() + velocity / 60.0f);
            driver.RunFrame();
        }
    }
    float Heading() const { return engine::Vector3::Heading(cam->transform().forward()); }
};

TEST(CamSmoothFollow, LooksAlongTheTravelAndSwingsWhenReversing) {
    CameraWorld w;
    auto* follow = w.cam->AddComponent<CamSmoothFollow>();
    follow->target = &w.target->transform();
    w.Move(Vector3(0, 0, 10), Vector3(0, 0, 1), 4.0);
    EXPECT_NEAR(w.Heading(), 0.0f, 2.0f);
    const Vector3 behind = w.target->transform().position() - w.cam->transform().position();
    EXPECT_NEAR(Vector3(behind.x, 0, behind.z).magnitude(), 10.0f, 0.5f);
    EXPECT_GT(w.cam->transform().position().y, w.target->transform().position().y + 3.0f);
    // Crawling below 1 m/s keeps the heading, whatever the nose does.
    w.Move(Vector3(0.5f, 0, 0), Vector3(1, 0, 0), 3.0);
    EXPECT_NEAR(follow->wantedRotationAngle, 0.0f, 0.5f);
    // Reversing (nose still +z): the camera turns round to look along the travel.
    w.Move(Vector3(0, 0, -8), Vector3(0, 0, 1), 6.0);
    EXPECT_NEAR(std::fabs(w.Heading()), 180.0f, 5.0f);
}

TEST(Camera2, KeepsItsWorldOffsetAndTurnsWithTheCar) {
    CameraWorld w;
    auto* fixed = w.cam->AddComponent<Camera2>();
    fixed->target = &w.target->transform();
    fixed->CameraAngle = 40.0f;
    fixed->CameraDistance = -6.0f;
    w.target->transform().SetPosition(Vector3(3, 1, 5));
    w.target->transform().SetEulerAngles(Vector3(0, 90, 0));
    w.driver.RunFrame();
    const Vector3 p = w.cam->transform().position();
    EXPECT_NEAR(p.x, 3.0f, 1e-4f);
    EXPECT_NEAR(p.y, 1.0f + 9.15f, 1e-4f);
    EXPECT_NEAR(p.z, -1.0f, 1e-4f);
    const Vector3 e = w.cam->transform().eulerAngles();
    EXPECT_NEAR(e.x, 40.0f, 0.01f);
    EXPECT_NEAR(e.y, 90.0f, 0.01f);
}

}  // namespace
}  // namespace game
