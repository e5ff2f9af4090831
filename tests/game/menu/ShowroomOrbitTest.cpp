// The showroom's orbit from the pointers: a drag over the 3-D view turns it, one that starts on the
// UI does not, two fingers pinch the distance, and left alone it eases back to the home view.
#include "../../engine/ui/UiFixture.h"

#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Camera.h"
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
        lens = camera->AddComponent<engine::Camera>();
        lens->fieldOfView = 34.0f;  // the garage's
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

    engine::Camera* lens = nullptr;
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

TEST_F(ShowroomOrbitTest, TheCarStaysWholeWithAMarginInEveryWindowShape) {
    struct Case {
        int width, height;
        bool ownView;  // the camera keeps the scene's field of view
    };
    const Case cases[] = {
        {1920, 1080, true},   // the garage's own framing, first: the others are measured by it
        {2400, 1080, true},   // wider: more room at the sides
        {960, 540, true},     // smaller, same shape
        {1024, 768, false},   // 4:3: a little more seen across
        {1080, 1080, false},  // square
        {720, 1280, false},   // upright phone
        {1080, 2400, false},  // tall phone
    };
    float landscapeWidth = 0.0f;
    for (const Case& c : cases) {
        screenWidth = c.width;
        screenHeight = c.height;
        Frame(2);
        if (c.ownView) {
            EXPECT_FLOAT_EQ(lens->fieldOfView, 34.0f) << c.width << "x" << c.height;
        }
        // The largest car (5.6 m by 2.1 m, 2 m high) on the stand, turned every way the orbit shows it.
        Vector2 lo{1.0f, 1.0f}, hi{0.0f, 0.0f};
        for (int heading = 0; heading < 180; heading += 15) {
            const engine::Quaternion turn = engine::Quaternion::Euler(0.0f, static_cast<float>(heading), 0.0f);
            for (int corner = 0; corner < 8; ++corner) {
                const engine::Vector3 p(corner & 1 ? 1.05f : -1.05f, corner & 2 ? 1.0f : -1.0f,
                                        corner & 4 ? 2.8f : -2.8f);
                const engine::Vector3 v = lens->WorldToViewportPoint(turn * p);
                lo = Vector2::Min(lo, Vector2(v.x, v.y));
                hi = Vector2::Max(hi, Vector2(v.x, v.y));
            }
        }
        // Whole, a fifth of the width clear at each side (the garage's panels) and a tenth of the
        // height above and below; never wider on the screen than on a landscape one.
        EXPECT_GT(lo.x, 0.2f) << c.width << "x" << c.height;
        EXPECT_LT(hi.x, 0.8f) << c.width << "x" << c.height;
        EXPECT_GT(lo.y, 0.1f) << c.width << "x" << c.height;
        EXPECT_LT(hi.y, 0.9f) << c.width << "x" << c.height;
        if (landscapeWidth == 0.0f) landscapeWidth = hi.x - lo.x;
        EXPECT_LE(hi.x - lo.x, landscapeWidth + 1e-3f) << c.width << "x" << c.height;
    }
}

TEST(ShowroomFraming, NarrowerScreensSeeAsWideAsTheFittedShape) {
    struct Case {
        float aspect;
        float expected;  // vertical field of view (degrees) for 34 at 16:9
    };
    const Case cases[] = {
        {16.0f / 9.0f, 34.0f},  // the fitted shape itself
        {21.0f / 9.0f, 34.0f},  // wider: unchanged
        {9.0f / 16.0f, 2.0f * std::atan(std::tan(17.0f * engine::Mathf::Deg2Rad) * 256.0f / 81.0f) *
                           engine::Mathf::Rad2Deg},  // upright: 16:9 across
        {0.01f, 150.0f},                             // a sliver of a window: capped
        {0.0f, 34.0f},                               // no size yet (minimised)
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ShowroomOrbit::FitFieldOfView(34.0f, c.aspect, 16.0f / 9.0f), c.expected, 1e-3f) << c.aspect;
}

}  // namespace
}  // namespace game
