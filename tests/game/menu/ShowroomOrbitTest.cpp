// The showroom's orbit from the pointers: a drag over the 3-D view turns it, one that starts on the
// UI does not, two fingers pinch the distance, and left alone it eases back to the home view.
#include "../../engine/ui/UiFixture.h"

#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "game/cameras/ViewCameras.h"
#include "game/menu/ShowroomOrbit.h"

#include <cmath>

namespace game {
namespace {

using engine::GameObject;
using engine::Vector2;

class ShowroomOrbitTest : public engine::testing::UiFixture {
protected:
    ShowroomOrbitTest() {
        GameObject* view = GameObject::Create("CarView");
        GameObject* camera = GameObject::Create("Main Camera");
        camera->transform().SetRotation(engine::Quaternion::Euler(8.8f, 0.0f, 0.0f));
        orbit = camera->AddComponent<CamMouseOrbit>();
        orbit->target = &view->transform();
        orbit->distance = orbit->dist = 15.0f;
        orbit->xSpeed = 2.5f;
        orbit->ySpeed = 1.2f;
        orbit->yMinLimit = 2.0f;
        orbit->yMaxLimit = 32.0f;
        orbit->distMinLimit = 10.0f;
        orbit->distMaxLimit = 18.0f;
        driverOf = camera->AddComponent<ShowroomOrbit>();
        Target("Button", {600, 0}, {200, 200});  // at (1560, 540) on the screen
        Frame();
    }
    // A drag of one pointer from `from` by `by` pixels, over four frames.
    void Drag(Vector2 from, Vector2 by, int id = -1) {
        Down(from, id);
        Frame();
        for (int i = 1; i <= 4; ++i) {
            Move(from + by * (static_cast<float>(i) / 4.0f), id);
            Frame();
        }
        Up(from + by, id);
        Frame();
    }

    CamMouseOrbit* orbit = nullptr;
    ShowroomOrbit* driverOf = nullptr;
    const Vector2 middle{960, 540};
};

TEST_F(ShowroomOrbitTest, TheHomeViewIsTheStartingPoseAndTheOrbitIgnoresTheBareMouse) {
    EXPECT_NEAR(driverOf->homeX, 0.0f, 1e-3f);
    EXPECT_NEAR(driverOf->homeY, 8.8f, 1e-3f);
    EXPECT_FLOAT_EQ(driverOf->homeDistance, 15.0f);
    EXPECT_TRUE(orbit->keyForEnable);  // its own mouse input waits for keys never held
}

TEST_F(ShowroomOrbitTest, ADragOverTheViewTurnsItAndOneFromTheUiDoesNot) {
    // Half a screen height to the right: 36 mouse units, times xSpeed 2.5.
    Drag(middle, {540, 0});
    EXPECT_NEAR(orbit->x, 90.0f, 0.5f);
    EXPECT_FALSE(driverOf->dragging);
    // Down a whole screen height: the pitch stops at its upper limit.
    Drag(middle, {0, -1080});
    EXPECT_FLOAT_EQ(orbit->y, 32.0f);
    const float x = orbit->x;
    Drag({1560, 540}, {-540, 0});  // starts on the button
    EXPECT_FLOAT_EQ(orbit->x, x);
}

TEST_F(ShowroomOrbitTest, TwoFingersPinchTheDistance) {
    Down({700, 540}, 0);
    Down({1000, 540}, 1);
    Frame();
    // Spread by half a screen height: distance − 0.5 × distSpeed (10).
    Move({430, 540}, 0);
    Move({1270, 540}, 1);
    Frame();
    EXPECT_NEAR(orbit->distance, 10.0f, 0.01f);
    EXPECT_NEAR(orbit->x, 0.0f, 1e-3f);  // a pinch does not turn
    Up({430, 540}, 0);
    Up({1270, 540}, 1);
    Frame();
}

TEST_F(ShowroomOrbitTest, LeftAloneItEasesBackHome) {
    Drag(middle, {-700, 300});
    const float turned = orbit->x;
    ASSERT_LT(turned, -100.0f);
    Frame(60 * 3);  // within the idle delay: it stays
    EXPECT_FLOAT_EQ(orbit->x, turned);
    Frame(60 * 5);
    EXPECT_NEAR(orbit->x, 0.0f, 2.0f);
    EXPECT_NEAR(orbit->y, 8.8f, 0.5f);
    EXPECT_NEAR(orbit->distance, 15.0f, 0.1f);
}

}  // namespace
}  // namespace game
