// The view cameras: the angle clamp, one frame of each damping toward a limited wanted value,
// the orbit's enable keys, the field-of-view controller framing a target.

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/InputState.h"
#include "engine/platform/HeadlessDriver.h"
#include "engine/render/Camera.h"
#include "game/cameras/ViewCameras.h"

#include <gtest/gtest.h>

#include <functional>

namespace game {
namespace {

using engine::Vector2;
using engine::Vector3;

TEST(ClampViewAngle, BringsAnglesIntoTheRangeOrToTheNearerLimit) {
    struct Case {
        float a, min, max, want;
    };
    // Whole turns are taken out before limiting: 340 becomes -20 and fits -30..50, where limiting
    // first would give 50. Likewise 200 becomes -160 and -190 becomes 170, while 60 has no turn to
    // lose and stops at 50.
    for (const Case& c : {Case{200, -180, 180, -160}, Case{60, -30, 50, 50}, Case{340, -30, 50, -20},
                          Case{-100, -30, 50, -30}, Case{10, -30, 50, 10}, Case{-190, -180, 180, 170}})
        EXPECT_FLOAT_EQ(ClampViewAngle(c.a, c.min, c.max), c.want) << c.a << " in " << c.min << ".." << c.max;
}

struct ViewWorld {
    // The engine comes first because the objects below are created in it while the members are
    // initialised.
    engine::Engine engine;
    engine::HeadlessDriver driver{engine};  // 60 frames a second: dt = 1/60
    engine::GameObject* cam = engine::GameObject::Create("Cam");
    engine::GameObject* target = engine::GameObject::Create("Target");
    engine::Camera* camera = cam->AddComponent<engine::Camera>();
    Vector2 mouse{}, scroll{};  // per frame (pixels, notches)
    ViewWorld() {
        // The script reads mouse and scroll anew each frame, so a test can set them after
        // construction. It captures this, so a ViewWorld must not be copied or moved.
        driver.SetInputScript([this](std::int64_t, engine::InputState& in) {
            in.AddMouseDelta(mouse);
            in.AddScroll(scroll);
        });
    }
};

constexpr float kDt = 1.0f / 60.0f;

// Each row: set a camera up with input far beyond its limit, run one frame, and read a value that
// must have moved damping × dt of the way from where it was to the limited wanted value.
TEST(ViewCameras, OneFrameMovesTheDampedFractionTowardTheLimitedWantedValue) {
    // setup only prepares the world; the loop below runs the single frame between setup and read.
    struct Case {
        const char* name;
        std::function<void(ViewWorld&)> setup;
        std::function<float(ViewWorld&)> read;
        float want;
    };
    // With damping 4 and dt 1/60 one frame covers 4/60, or 1/15, of the way. A heading limited to
    // 45 moves 3 degrees, and a field of view going from 60 to 10 reaches about 56.67.
    const Case cases[] = {
        {"free view heading to maxH",
         [](ViewWorld& w) {
             auto* f = w.cam->AddComponent<CamFreeView>();
             f->minH = -45, f->maxH = 45;
             w.mouse = Vector2(1000, 0);
         },
         [](ViewWorld& w) { return w.cam->transform().localEulerAngles().y; }, 45.0f * 4 * kDt},
        {"free view pitch to maxV (mouse down looks down)",
         [](ViewWorld& w) {
             w.cam->AddComponent<CamFreeView>();
             w.mouse = Vector2(0, -1000);
         },
         [](ViewWorld& w) { return w.cam->transform().localEulerAngles().x; }, 50.0f * 4 * kDt},
        {"free view wheel to minFov",
         [](ViewWorld& w) {
             w.cam->AddComponent<CamFreeView>();
             w.scroll = Vector2(0, 1000);
         },
         [](ViewWorld& w) { return w.camera->fieldOfView; }, 60.0f + (10.0f - 60.0f) * 4 * kDt},
        {"orbit distance to distMaxLimit",
         [](ViewWorld& w) {
             // The distance starts at 10 and its limit is 50, so one frame brings it to about
             // 12.67.
             w.cam->AddComponent<CamMouseOrbit>()->target = &w.target->transform();
             w.scroll = Vector2(0, -1000);
         },
         [](ViewWorld& w) { return w.cam->GetComponent<CamMouseOrbit>()->dist; }, 10.0f + 40.0f * 4 * kDt},
        {"orbit pitch held at yMaxLimit",
         [](ViewWorld& w) {
             // y is the wanted pitch itself, so it stands at the full 80 after one frame, with no
             // damping factor in the expected value.
             w.cam->AddComponent<CamMouseOrbit>()->target = &w.target->transform();
             w.mouse = Vector2(0, -400);  // wanted pitch 100: held at 80
         },
         [](ViewWorld& w) { return w.cam->GetComponent<CamMouseOrbit>()->y; }, 80.0f},
        {"fov controller toward its clamped angle",
         [](ViewWorld& w) {
             auto* c = w.cam->AddComponent<FieldOfViewController>();
             c->clampedFov = true;
             // The limit applies before the damping: the way is 75 - 60 = 15 degrees, so one frame
             // gives 61.
             c->fieldOfView = 100;  // held at maxFov 75
         },
         [](ViewWorld& w) { return w.camera->fieldOfView; }, 60.0f + 15.0f * 4 * kDt},
        {"fov controller framing size 1 at 2 m jumps on its first run",
         [](ViewWorld& w) {
             auto* c = w.cam->AddComponent<FieldOfViewController>();
             c->mode = FieldOfViewController::Mode::AdjustSizeToTargetDistance;
             c->target = &w.target->transform();
             // Size 1 is the half height seen at the target: 2 × atan(1 / 2) is 53.13 degrees. A
             // damped first frame would reach only about 59.54, so the exact value proves the
             // jump.
             w.target->transform().SetPosition(Vector3(0, 0, 2));
         },
         [](ViewWorld& w) { return w.camera->fieldOfView; }, 53.130102f},
    };
    for (const Case& c : cases) {
        // A new world for each row, so no camera component or input from the row before takes
        // part.
        ViewWorld w;
        c.setup(w);
        w.driver.RunFrame();
        EXPECT_NEAR(c.read(w), c.want, 1e-3f) << c.name;
    }
}

TEST(CamMouseOrbit, WithEnableKeysIgnoresTheMouseUntilAKeyIsHeldButFollowsTheTarget) {
    ViewWorld w;
    auto* orbit = w.cam->AddComponent<CamMouseOrbit>();
    orbit->target = &w.target->transform();
    orbit->keyForEnable = true;
    // Either key is enough: the second half of the test holds only the alternative one.
    orbit->enableKeyCode = engine::KeyCode::Mouse0;
    orbit->enableKeyCodeAlt = engine::KeyCode::LeftAlt;
    w.mouse = Vector2(100, 0);
    w.target->transform().SetPosition(Vector3(5, 1, 3));
    // The mouse moves 100 pixels in each of these 30 frames, so x staying at 0 shows that the
    // input is discarded, not saved up.
    w.driver.RunFrames(30);
    EXPECT_FLOAT_EQ(orbit->x, 0.0f);
    EXPECT_NEAR(Vector3::Distance(w.cam->transform().position(), Vector3(5, 1, 3)), orbit->dist, 1e-3f);
    // This replaces the script set by ViewWorld, so w.mouse no longer counts and the 100 pixels
    // are added once per frame.
    w.driver.SetInputScript([&](std::int64_t, engine::InputState& in) {
        in.AddMouseDelta(Vector2(100, 0));
        in.SetKey(engine::KeyCode::LeftAlt, true);
    });
    w.driver.RunFrame();
    // 100 pixels × 0.1 × 5 is 50 degrees from a single frame. The frame time is no factor, as the
    // mouse delta is already a per-frame amount.
    EXPECT_FLOAT_EQ(orbit->x, 100 * 0.1f * 5);
}

TEST(FieldOfViewInput, MovesTheControllerAndResetsIt) {
    ViewWorld w;
    auto* ctl = w.cam->AddComponent<FieldOfViewController>();
    auto* in = w.cam->AddComponent<FieldOfViewInput>();
    in->Move(0.5f);  // wheel away: narrower
    // A full unit of movement is 8 degrees, so 0.5 takes 4 off the starting 60.
    EXPECT_FLOAT_EQ(ctl->fieldOfView, 60 - 4);
    in->parameter = FieldOfViewInput::MoveParameter::SizeProportional;
    in->Move(-1.0f);
    EXPECT_FLOAT_EQ(ctl->targetSize, 1.5f);
    // The size returns to 1 but the angle stays at 56, which the next steps build on.
    in->ResetDefaults();
    EXPECT_FLOAT_EQ(ctl->targetSize, 1.0f);
    in->source = FieldOfViewInput::InputSource::Messages;
    in->parameter = FieldOfViewInput::MoveParameter::Angle;
    // -720 on a 720-pixel-high screen is -1 unit, which widens the angle by 8 to 64.
    in->OnScroll(-720.0f);  // one screen height of drag
    EXPECT_FLOAT_EQ(ctl->fieldOfView, 56 + 8);
    in->gameObject().SendMessage("OnScroll", "-720");  // the same as a message with a text
    EXPECT_FLOAT_EQ(ctl->fieldOfView, 56 + 16);
    in->gameObject().SendMessage("OnScroll", 720.0f);
    EXPECT_FLOAT_EQ(ctl->fieldOfView, 56 + 8);
    // A disabled component ignores even a direct call, so the angle stays at 64.
    in->enabled = false;
    in->Move(1.0f);
    EXPECT_FLOAT_EQ(ctl->fieldOfView, 64);
}

}  // namespace
}  // namespace game
