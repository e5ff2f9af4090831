// The telemetry table and the force cones on the proving ground's test car, on a flat floor.
#include "../components/VehicleFixture.h"
#include "CountingNew.h"

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/OverlaySpace.h"
#include "vehicle/components/KzVehicleController.h"
#include "vehicle/diagnostics/KzForceCones.h"
#include "vehicle/diagnostics/KzTelemetry.h"
#include "vehicle/sim/CommonTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

using engine::KeyCode;
using engine::Vector3;
using vehicle::KzForceCones;
using vehicle::KzTelemetry;
using vehicle::testing::VehicleWorld;

// Blank lines in between are kept, so an index into the result is a row of the table; a newline at
// the very end adds no further row. "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

game::TestCar::Options Quiet() {
    game::TestCar::Options o;
    o.keyboardInput = false;  // the test writes the bus itself
    return o;
}

TEST(KzTelemetry, GearAndSelectorTexts) {
    const std::pair<int, const char*> gears[] = {{3, "3"}, {1, "1"}, {0, "N"}, {-1, "R"}, {-2, "R2"}, {-3, "R3"}};
    for (auto [gear, text] : gears) EXPECT_EQ(KzTelemetry::GetGearStr(gear), text) << gear;
    // The brackets take the place of the spaces beside the letter, so the string stays 13
    // characters wide whichever mode is marked. Modes outside 0 to 5, here 6 and -1, mark no
    // letter.
    const std::pair<int, const char*> modes[] = {{0, "[M]P R N D L "}, {1, " M[P]R N D L "}, {2, " M P[R]N D L "},
                                                 {3, " M P R[N]D L "}, {4, " M P R N[D]L "}, {5, " M P R N D[L]"},
                                                 {6, " M P R N D L "}, {-1, " M P R N D L "}};
    for (auto [mode, text] : modes) EXPECT_STREQ(KzTelemetry::GetGearModeStr(mode), text) << mode;
}

TEST(KzTelemetry, WithoutAVehicleLogsAndDisablesItself) {
    VehicleWorld world;
    engine::LogCapture log;
    auto* t = engine::GameObject::Create("NoCar")->AddComponent<KzTelemetry>();
    EXPECT_FALSE(t->enabled);
    EXPECT_TRUE(log.Contains("KzTelemetry requires a KzVehicleBase-derived component such as KzVehicleController"));
}

TEST(KzTelemetry, TableOfACarAtRest) {
    VehicleWorld world;
    world.CreateFloor();
    engine::GameObject* car = world.CreateCar(Quiet());
    auto* t = car->AddComponent<KzTelemetry>();
    t->showData = true;
    // The component is in place before the first step, so its traces miss none of them: 2.0 s and
    // then 0.1 s at 0.02 s a step make the 105 values expected below.
    world.Simulate(2.0);
    auto* v = car->GetComponent<vehicle::KzVehicleController>();
    v->data.Set(vehicle::KzDChannel::StdInput, vehicle::KzDStdInput::Key, -1);  // ignition off
    world.Simulate(0.1);

    // Rows 0 and 1 are the heading, 2 to 5 the wheels, 6 the sum of the loads; 7 and 11 are blank,
    // 8 to 10 begin with the speed, 12 has the ignition hint and 13 the clutch.
    const auto lines = Lines(t->text());
    ASSERT_EQ(lines.size(), 14u) << t->text();
    // The counter has gone up by one since the table was built: after 105 steps it stands at 105,
    // and the row shows 104, right-aligned to eight characters.
    EXPECT_EQ(lines[0].substr(0, 8), fmt::format("{:>8}", t->frameNum() - 1));  // the step that wrote it
    EXPECT_NE(lines[1].find("|   %  |"), std::string::npos);
    EXPECT_EQ(lines[2].substr(0, 12), "WheelFL     ");
    EXPECT_EQ(lines[5].substr(0, 12), "WheelRR     ");
    EXPECT_NE(lines[2].find(" | Td:"), std::string::npos);
    EXPECT_NE(lines[2].find(" | Fx:"), std::string::npos);
    EXPECT_EQ(lines[2].size(), 112u) << lines[2];
    // The loads add up to the car's weight: "∑  11772 (1200 Kg)".
    float load = 0, mass = 0;
    // The sum sign takes three bytes in UTF-8, E2 88 91, so the search is for its first byte and +
    // 3 lands just behind it. A result of 2 means that both numbers were read.
    ASSERT_EQ(std::sscanf(lines[6].c_str() + lines[6].find('\xE2') + 3, " %f (%f Kg)", &load, &mass), 2) << lines[6];
    // The first check holds the mass to within 3 % of the car's own, 36 kg at 1200 kg. The second
    // ties the printed load to the printed mass: 1200 × 9.81 = 11772.
    EXPECT_NEAR(mass, game::TestCar::Mass, 0.03f * game::TestCar::Mass);
    EXPECT_NEAR(load, mass * 9.81f, 2.0f);
    EXPECT_EQ(lines[7], "");
    EXPECT_EQ(lines[8].substr(0, 22), "Speed (long/lat/abs)  ");
    EXPECT_EQ(lines[11], "");
    EXPECT_NE(lines[12].find("[--OFF--] - Move key to Drive position (K)"), std::string::npos) << lines[12];
    EXPECT_EQ(lines[13].substr(0, 23), "Clutch (lock/torque)   ");
    EXPECT_EQ(t->lines(), 13);  // the count of the table as it is kept: wheels + 9
    EXPECT_NE(t->bigText().find(" rpm  N  "), std::string::npos) << t->bigText();
    // The trace holds the last 250 steps (5 s), the newest being the rpm of the large line.
    EXPECT_EQ(t->rpmTrace().size(), 105u);  // 2.1 s of steps so far
    EXPECT_EQ(t->rpmTrace().capacity(), 250u);
    EXPECT_EQ(fmt::format("{:>6.0f}", t->rpmTrace().newest()), t->bigText().substr(0, 6));
    // Another 4.0 s brings the total to 6.1 s, or 305 steps, which is past the capacity of 250, so
    // the oldest values have been dropped.
    world.Simulate(4.0);
    EXPECT_TRUE(t->rpmTrace().full());
    EXPECT_NEAR(t->speedTrace().newest(), 0.0f, 0.5f);  // at rest (km/h)
}

TEST(KzTelemetry, AWheelInTheAirShowsBlankLoadForceAndSlip) {
    VehicleWorld world;
    world.CreateFloor();
    // In 0.1 s a fall from rest covers about 5 cm, so from 20 m up the wheels touch nothing during
    // the steps of this test.
    engine::GameObject* car = world.CreateCar(Quiet(), {0.0f, 20.0f, 0.0f});  // falling
    auto* t = car->AddComponent<KzTelemetry>();
    t->showData = true;
    world.Simulate(0.1);
    const auto lines = Lines(t->text());
    ASSERT_GE(lines.size(), 6u);
    for (int i = 2; i < 6; ++i) {
        EXPECT_NE(lines[i].find(" |       | Td:"), std::string::npos) << lines[i];  // load blank
        EXPECT_EQ(lines[i].find("Fx:"), std::string::npos) << lines[i];
        EXPECT_EQ(lines[i].find("Sx:"), std::string::npos) << lines[i];
        EXPECT_EQ(lines[i].size(), 112u) << lines[i];  // as wide as a grounded line: the columns stay
    }
}

TEST(KzTelemetry, WithoutGravityTheMassUsesStandardGravity) {
    VehicleWorld world;
    world.CreateFloor();
    engine::GameObject* car = world.CreateCar(Quiet());
    auto* t = car->AddComponent<KzTelemetry>();
    t->showData = true;
    world.Simulate(1.0);
    const std::string withGravity = Lines(t->text())[6];
    // The sum row gets the mass by dividing the load by gravity, which would be a division by zero
    // from here on; 9.81 has to take its place.
    engine::Physics::SetGravity(Vector3::zero());
    // One step rebuilds the table with the new gravity. The expected mass comes from the printed
    // load, not from the car, so it does not matter how far the springs have moved.
    world.Simulate(0.02);
    const std::string line = Lines(t->text())[6];
    float load = 0, mass = 0;
    ASSERT_EQ(std::sscanf(line.c_str() + line.find('\xE2') + 3, " %f (%f Kg)", &load, &mass), 2) << line;
    EXPECT_NEAR(mass, load / 9.81f, 1.0f) << line << " (with gravity: " << withGravity << ")";
}

TEST(KzTelemetry, HotKeyTogglesTheTable) {
    VehicleWorld world;
    world.CreateFloor();
    engine::GameObject* car = world.CreateCar(Quiet());
    auto* t = car->AddComponent<KzTelemetry>();
    world.driver().SetInputScript(
        [](std::int64_t frame, engine::InputState& in) { in.SetKey(KeyCode::B, frame == 5); });
    world.driver().RunFrames(10);
    EXPECT_TRUE(t->showData);
    EXPECT_FALSE(t->text().empty());
    t->enableHotKey = false;
    world.driver().SetInputScript(
        [](std::int64_t frame, engine::InputState& in) { in.SetKey(KeyCode::B, frame == 12); });
    world.driver().RunFrames(10);
    EXPECT_TRUE(t->showData);  // the key is off
}

TEST(KzTelemetry, BuildingTheTableInAPhysicsStepAllocatesNothing) {
    VehicleWorld world;
    world.CreateFloor();
    engine::GameObject* car = world.CreateCar(Quiet());
    auto* t = car->AddComponent<KzTelemetry>();
    t->showData = true;
    // These steps let the component's strings and buffers reach their size before the first
    // reading, so the steady state is measured and not the first table. Nothing else that
    // allocates may stand between the two readings.
    world.Simulate(0.5);
    const std::int64_t before = rbtest::ThreadAllocations();
    for (int i = 0; i < 50; ++i) t->DoTelemetry();
    EXPECT_EQ(rbtest::ThreadAllocations() - before, 0);
}

// The pause of the game's step, in a run that counts as a window run (set after the headless
// driver, which says otherwise, is made).
class WindowRun : public ::testing::Test {
protected:
    // Both settings are static and outlive the world. GoogleTest runs this even when an assertion
    // has ended the test early, so the tests that follow do not start with held steps or as a
    // window run.
    void TearDown() override {
        engine::Application::ResumeSteps();
        engine::Application::SetWindowed(false);
    }
};

TEST_F(WindowRun, PausesTheStepAtAChosenFrameAndStepsOnRequest) {
    VehicleWorld world(0.02);  // one physics step a frame
    engine::Application::SetWindowed(true);
    world.CreateFloor();
    engine::GameObject* car = world.CreateCar(Quiet());
    auto* t = car->AddComponent<KzTelemetry>();
    t->pauseAtFramesEnabled = true;
    t->pauseAtFrames = {5};
    // Frames 0 to 5 make six steps, then the hold begins. The rest of the 20 frames advance
    // nothing, which leaves frameNum() at 6.
    world.driver().RunFrames(20);
    EXPECT_TRUE(engine::Application::stepsPaused());
    EXPECT_EQ(t->frameNum(), 6);  // paused after physics frame 5
    const float stoppedAt = engine::Time::time();
    const auto steps = world.engine().fixedSteps();
    world.driver().RunFrames(10);
    EXPECT_EQ(world.engine().fixedSteps(), steps);  // held: no step, and game time stands still
    EXPECT_FLOAT_EQ(engine::Time::time(), stoppedAt);
    // The request is good for a single step: of the five frames run next, four are held.
    engine::Application::StepOneFrame();
    world.driver().RunFrames(5);
    EXPECT_EQ(world.engine().fixedSteps(), steps + 1);  // one frame ran, then held again
    // Frame 5 is past, so this switch alone brings about the next hold. After the resume one step
    // runs, which makes two since the first pause.
    t->pauseOnEachFrame = true;
    engine::Application::ResumeSteps();
    world.driver().RunFrames(5);
    EXPECT_EQ(world.engine().fixedSteps(), steps + 2);  // pauses after every step
}

TEST(KzTelemetry, HeadlessRunsNeverPause) {
    VehicleWorld world;
    world.CreateFloor();
    auto* t = world.CreateCar(Quiet())->AddComponent<KzTelemetry>();
    t->pauseOnEachFrame = true;
    // A pause is asked for after each step, yet ten frames make ten steps; a hold would have
    // stopped the count at 1.
    world.driver().RunFrames(10);
    EXPECT_FALSE(engine::Application::stepsPaused());
    EXPECT_EQ(t->frameNum(), 10);
}

// ---------------------------------------------------------------------------------------------

engine::Transform* Child(engine::GameObject* car, const std::string& name) {
    // Looks at direct children only. isAlive() matters when the cones are taken away: one that is
    // destroyed but still in the list must count as gone.
    for (engine::Transform* c : car->transform().children())
        if (c->gameObject().name() == name && c->gameObject().isAlive()) return c;
    return nullptr;
}

TEST(KzForceCones, WithoutAVehicleLogs) {
    VehicleWorld world;
    engine::LogCapture log;
    engine::GameObject::Create("NoCar")->AddComponent<KzForceCones>();
    EXPECT_TRUE(log.Contains("No vehicle controller component found"));
}

TEST(KzForceCones, ConeMeshPointsFromItsTipAlongZ) {
    const auto mesh = KzForceCones::ConeMesh();
    // Eight vertices form the ring, 0 to 7, and two lie on the axis. Joining the ring's eight
    // edges to both axis points gives 2 × 8 = 16 triangles. Vertex k stands at k × 45°, so vertex
    // 2 has the full radius as its x.
    ASSERT_EQ(mesh->vertices.size(), 10u);
    EXPECT_EQ(mesh->triangleCount(), 16u);
    EXPECT_EQ(mesh->vertices[8], Vector3::zero());
    EXPECT_EQ(mesh->vertices[9], Vector3(0, 0, 1));
    EXPECT_NEAR(mesh->vertices[2].x, 0.04f, 1e-6f);  // k = 2: a quarter turn round the ring
    EXPECT_NEAR(mesh->bounds().size().z, 1.0f, 1e-6f);
    EXPECT_TRUE(mesh->IsValid());
}

TEST(KzForceCones, ScaledForceIsLogarithmicOrLinear) {
    VehicleWorld world;
    world.CreateFloor();
    auto* cones = world.CreateCar(Quiet())->AddComponent<KzForceCones>();
    cones->baseLength = 2.0f;
    // ln(1001) is about 6.909, and times 2 × 0.25 that is about 3.45. The 1 added to the force
    // keeps the logarithm from going below 0 for forces smaller than 1.
    EXPECT_NEAR(cones->ScaledForce(1000.0f).x, std::log(1001.0f) * 2.0f * 0.25f, 1e-5f);
    // The logarithm is taken of the magnitude and the sign is put back afterwards. The checks read
    // x, y and z in turn, since one force scales the three axes alike.
    EXPECT_NEAR(cones->ScaledForce(-1000.0f).y, -std::log(1001.0f) * 2.0f * 0.25f, 1e-5f);  // turned round
    cones->useLogScale = false;
    // The linear scale gives one baseLength for a force of 1000: 1000 / 1000 × 2 = 2.
    EXPECT_NEAR(cones->ScaledForce(1000.0f).z, 2.0f, 1e-5f);
    EXPECT_EQ(cones->ScaledForce(0.0f), Vector3::zero());
}

TEST(KzForceCones, ConesFollowTheWheelForcesAndGoWhenDisabled) {
    VehicleWorld world;
    world.CreateFloor();
    engine::GameObject* car = world.CreateCar(Quiet());
    auto* cones = car->AddComponent<KzForceCones>();
    ASSERT_EQ(cones->wheelCones().size(), 4u);
    for (const char* name : {"0_red", "0_green", "0_blue", "0_gray", "3_red", "3_gray"})
        EXPECT_NE(Child(car, name), nullptr) << name;
    world.Simulate(1.5);

    auto* v = car->GetComponent<vehicle::KzVehicleController>();
    // ws, c and the later rear are references into lists that the controller and the cones own.
    // Disabling the cones empties their list, so c and rear must not be used after that.
    const auto& ws = v->wheelsState()[0];
    const auto& c = cones->wheelCones()[0];
    EXPECT_NEAR(c.gray->localScale().x, vehicle::CommonTools::Lin2Log(ws.downForce) * 0.25f, 1e-4f);
    // A dot product above 0.99 allows a tilt of about 8° from straight up.
    EXPECT_GT(Vector3::Dot(c.gray->forward(), Vector3::up()), 0.99f);  // along the ground's normal
    EXPECT_NEAR((c.gray->position() - ws.hit.point).magnitude(), 0.0f, 0.05f);
    EXPECT_EQ(c.red->localScale(), Vector3::zero());  // combined mode: red unused

    // Separate mode: red and blue take over, green goes in the next frame.
    v->data.Set(vehicle::KzDChannel::StdInput, vehicle::KzDStdInput::Throttle, 10000);
    cones->combinedTireForce = false;
    world.Simulate(0.5);
    const auto& rear = cones->wheelCones()[2];
    EXPECT_EQ(rear.green->localScale(), Vector3::zero());
    EXPECT_NE(rear.blue->localScale(), Vector3::zero());
    // Back to combined: green shows, and neither red nor blue keeps a force of the past.
    cones->combinedTireForce = true;
    world.driver().RunFrames(1);
    EXPECT_NE(rear.green->localScale(), Vector3::zero());
    EXPECT_EQ(rear.blue->localScale(), Vector3::zero());
    EXPECT_EQ(rear.red->localScale(), Vector3::zero());

    // Hidden cones are scaled to zero and stay children of the car, so they can come back without
    // being made again. Removal comes with disabling the component, further down.
    cones->showDownForce = false;
    cones->showTireForce = false;
    world.driver().RunFrames(1);
    for (const auto& w : cones->wheelCones())
        for (engine::Transform* t : {w.red, w.green, w.blue, w.gray}) EXPECT_EQ(t->localScale(), Vector3::zero());

    cones->SetEnabled(false);
    world.driver().RunFrames(1);
    EXPECT_EQ(Child(car, "0_red"), nullptr);
    EXPECT_TRUE(cones->wheelCones().empty());
}

TEST(KzForceCones, AWheelWithoutLoadOrForceShowsNoCone) {
    VehicleWorld world;
    world.CreateFloor();
    engine::GameObject* car = world.CreateCar(Quiet(), {0.0f, 30.0f, 0.0f});  // in the air
    auto* cones = car->AddComponent<KzForceCones>();
    world.driver().RunFrames(5);
    for (const auto& w : cones->wheelCones())
        for (engine::Transform* t : {w.red, w.green, w.blue, w.gray}) EXPECT_EQ(t->localScale(), Vector3::zero());
}

}  // namespace

namespace {

TEST(KzTelemetry, SeveralCarsShowOneTableAndAllTheirLines) {
    VehicleWorld world;
    world.CreateFloor();
    engine::GameObject* camera = engine::GameObject::Create("Main Camera");
    camera->SetTag("MainCamera");
    camera->AddComponent<engine::Camera>();
    camera->transform().SetPosition({0, 3, -12});
    // The cars start at rest height so that the eight wheels stand on the floor when the lines are
    // counted; a wheel in the air would draw fewer and upset the total of 70.
    for (float x : {-3.0f, 3.0f}) {
        auto* t = world.CreateCar(Quiet(), {x, game::TestCar::RestHeight, 0})->AddComponent<KzTelemetry>();
        t->showData = true;
    }
    world.driver().RunFrames(30);
    vehicle::DrawCanvas* canvas = vehicle::DrawCanvas::Current();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->boxCount(), 1u);  // one table, not two on top of each other
    EXPECT_TRUE(canvas->HasBox("Telemetry"));
    // Each grounded wheel: a cross (3) and the contact frame (3), the tyre force and the slip
    // (2); and each car's centre-of-mass cross (3): 2 × (4 × 8 + 3).
    EXPECT_EQ(canvas->worldLineCount(), 70u);
    // With nullptr the camera tagged MainCamera is used, here 12 m back and 3 m up with its
    // rotation untouched. The limit is 50 and not 70, as lines out of view are dropped.
    ASSERT_TRUE(canvas->ProjectWith(nullptr, {1280, 720}));
    EXPECT_GT(canvas->projected().size(), 50u);  // most of them in view of the camera
}

}  // namespace

namespace {

// The comparisons are strict, so rectangles that share just an edge do not overlap: one ending at
// x = 360 and one starting there are apart.
bool Overlaps(const engine::Rect& a, const engine::Rect& b) {
    return a.xMin() < b.xMax() && b.xMin() < a.xMax() && a.yMin() < b.yMax() && b.yMin() < a.yMax();
}

// A HUD as a level shows it at 1280 x 720 (pixels, top-left origin): gauges and coins at the top
// left, a title, buttons at the top right, a wheel at the bottom left, pedals and buttons at the
// right; and the --dev frame-time window under the gauges.
TEST(KzTelemetry, TheTableCoversNeitherTheHudNorTheFrameTimeWindow) {
    VehicleWorld world;
    world.CreateFloor();
    engine::GameObject* canvasObject = engine::GameObject::Create("Canvas");
    canvasObject->AddComponent<engine::Canvas>()->referenceResolution = {1280, 720};
    const engine::Rect hud[] = {
        {20, 20, 340, 160}, {580, 30, 120, 50}, {1060, 20, 200, 90}, {40, 390, 300, 300}, {930, 330, 330, 380}};
    for (const engine::Rect& r : hud) {
        engine::GameObject* go = engine::GameObject::Create("Hud", &canvasObject->transform());
        engine::RectData& d = go->transform().rect();
        // Anchor and pivot (0, 1) are the top left corner, with y pointing up, so the pixel
        // rectangles need their y negated: {20, 20} becomes (20, -20), 20 pixels down from the
        // top.
        d.anchorMin = d.anchorMax = d.pivot = {0, 1};
        d.anchoredPosition = {r.x, -r.y};
        d.sizeDelta = {r.width, r.height};
        go->AddComponent<engine::Image>();
    }
    const engine::Rect devWindow{8, 190, 320, 180};
    // The rectangle must be held while the frames run, as the table finds its place then.
    engine::OverlaySpace::Hold("Developer", devWindow);
    auto* t = world.CreateCar(Quiet())->AddComponent<KzTelemetry>();
    t->showData = true;
    world.driver().RunFrames(5);
    // Released before the first check, since an ASSERT that ended the test early would otherwise
    // leave the name held for later tests.
    engine::OverlaySpace::Release("Developer");

    const engine::Rect box = t->OverlayRect();
    for (const engine::Rect& r : hud) EXPECT_FALSE(Overlaps(box, r)) << r.x << "," << r.y;
    EXPECT_FALSE(Overlaps(box, devWindow));
    EXPECT_GE(box.xMin(), 0.0f);
    EXPECT_GE(box.yMin(), 0.0f);
    EXPECT_LE(box.xMax(), 1280.0f);
    EXPECT_LE(box.yMax(), 720.0f);
    EXPECT_LT(t->overlayScale(), 1.0f) << "the full-size table does not fit beside this HUD";
    EXPECT_GE(t->style.size * t->overlayScale(), 10.0f);
    const vehicle::DrawCanvas* canvas = vehicle::DrawCanvas::Current();
    ASSERT_NE(canvas, nullptr);
    ASSERT_EQ(canvas->boxCount(), 1u);
    EXPECT_EQ(canvas->box(0).fill.a, 1.0f) << "nothing behind shows through the table";
    // What is checked is where a text starts, not how far it reaches. The right and bottom edges
    // count as outside, so a text starting at xMax fails.
    for (std::size_t i = 0; i < canvas->textCount(); ++i) {
        const engine::Vector2 p = canvas->textItem(i).position;
        EXPECT_TRUE(p.x >= box.xMin() && p.x < box.xMax() && p.y >= box.yMin() && p.y < box.yMax()) << canvas->text(i);
    }
}

TEST(KzTelemetry, WithRoomTheTableIsFullSizeAtTheTopLeft) {
    VehicleWorld world;
    world.CreateFloor();
    auto* t = world.CreateCar(Quiet())->AddComponent<KzTelemetry>();
    t->showData = true;
    world.driver().RunFrames(5);
    // No canvas and no held rectangle stand in the way here, so the scale must be exactly 1, with
    // no tolerance.
    EXPECT_EQ(t->overlayScale(), 1.0f);
    EXPECT_LE(t->OverlayRect().x, engine::OverlaySpace::kMargin);
    EXPECT_LE(t->OverlayRect().y, engine::OverlaySpace::kMargin);
    EXPECT_EQ(t->OverlayRect().width, std::ceil(t->OverlaySize(1.0f).x));
}

}  // namespace
