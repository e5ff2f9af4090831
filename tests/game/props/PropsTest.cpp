// Scene props: the path's way points (open ends, wrap modes, a closed path past its last point,
// distances), the mover's wave and limits, the text equalizer's common size.

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/HeadlessDriver.h"
#include "engine/ui/Text.h"
#include "game/props/Props.h"

#include <gtest/gtest.h>

namespace game {
namespace {

using engine::Vector3;
using Wrap = OrvoPath::PathWrapMode;

// The tolerance bounds the straight-line distance, not each axis. Errors of 0.04 in x and 0.04 in
// z are about 0.057 apart and fail a tolerance of 0.05.
void ExpectNear(const Vector3& a, const Vector3& b, float tol, const char* what) {
    EXPECT_NEAR(Vector3::Distance(a, b), 0.0f, tol)
        << what << ": (" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y << ", " << b.z << ")";
}

// The member order matters: members are initialised from top to bottom, so the engine exists
// before the object is created and the object before its component is added.
struct PathWorld {
    engine::Engine engine;
    engine::GameObject* go = engine::GameObject::Create("Path");
    OrvoPath* path = go->AddComponent<OrvoPath>();
    explicit PathWorld(std::vector<Vector3> points, bool closed = false) {
        // Set first, so that the points are taken in with the path already marked closed. The
        // closed test reads segment lengths without calling CalculateTangents itself.
        path->closed = closed;
        path->SetPoints(points);
    }
};

// Four corners give an open path three segments, so its positions run from 0 to 3.
const std::vector<Vector3> kSquare = {Vector3(0, 0, 0), Vector3(10, 0, 0), Vector3(10, 0, 10), Vector3(0, 0, 10)};

TEST(OrvoPath, OpenPathPassesItsPointsAndWrapsBeyondItsEnd) {
    PathWorld w(kSquare);
    for (int i = 0; i < 4; ++i)
        ExpectNear(w.path->GetPosition(static_cast<float>(i)), kSquare[static_cast<std::size_t>(i)], 1e-4f,
                   "way point");
    // The wrap mode has not been touched yet, so this pins clamping as the default.
    ExpectNear(w.path->GetPosition(3.5f), kSquare[3], 1e-4f, "clamp past the end");
    ExpectNear(w.path->GetPosition(-1.0f), kSquare[0], 1e-4f, "clamp before the start");
    w.path->wrapMode = Wrap::Repeat;
    // Repeat starts over at the end: 3.5 - 3 = 0.5.
    ExpectNear(w.path->GetPosition(3.5f), w.path->GetPosition(0.5f), 1e-4f, "repeat");
    w.path->wrapMode = Wrap::PingPong;
    // Ping-pong turns back at the end: 0.5 beyond 3 becomes 3 - 0.5 = 2.5.
    ExpectNear(w.path->GetPosition(3.5f), w.path->GetPosition(2.5f), 1e-4f, "ping-pong");
    // A full there-and-back trip is 6 long, so 7 is 1 into the next outward leg. Repeat takes off
    // two laps of 3 and arrives at 1 as well.
    EXPECT_FLOAT_EQ(OrvoPath::ClampPosition(7.0f, 3.0f, Wrap::PingPong), 1.0f);
    EXPECT_FLOAT_EQ(OrvoPath::ClampPosition(7.0f, 3.0f, Wrap::Repeat), 1.0f);
}

TEST(OrvoPath, ClosedPathComesBackToItsFirstPointAndGoesOnPastTheLast) {
    PathWorld w({Vector3(0, 0, 0), Vector3(10, 0, 0), Vector3(5, 0, 8)}, true);
    ExpectNear(w.path->GetPosition(3.0f), Vector3(0, 0, 0), 1e-4f, "one lap");
    // A closed path has as many segments as points, so a lap here is 3 long. Positions beyond it
    // carry on into the next lap even though the wrap mode is still the default.
    ExpectNear(w.path->GetPosition(3.5f), w.path->GetPosition(0.5f), 1e-4f, "past the last point");
    // The closing segment (last → first) is curved and measured: three lengths, all > 0.
    EXPECT_GT(w.path->WayPoints[2].distanceToNext, 8.0f);
    EXPECT_NEAR(w.path->m_pathLength,
                w.path->WayPoints[0].distanceToNext + w.path->WayPoints[1].distanceToNext +
                    w.path->WayPoints[2].distanceToNext,
                1e-3f);
    // The tangent at the first point joins the last segment smoothly: along (P1 − P2).
    const Vector3 tan = w.path->GetTangent(0.0f);
    // The direction is (5, 0, -8) scaled to length 1, about (0.53, 0, -0.85). It is parallel to
    // the line between the first point's two neighbours, which is what keeps the seam free of a
    // kink.
    ExpectNear(tan, (Vector3(10, 0, 0) - Vector3(5, 0, 8)).normalized(), 0.02f, "tangent through the seam");
}

TEST(OrvoPath, DistanceModeWalksMetresAndMovesItsTarget) {
    PathWorld w({Vector3(0, 0, 0), Vector3(10, 0, 0), Vector3(20, 0, 0)});
    w.path->positionMode = OrvoPath::PositionMode::Distance;
    // Called after the mode change, so the length checked next is up to date.
    w.path->CalculateTangents();
    EXPECT_NEAR(w.path->m_pathLength, 20.0f, 1e-3f);
    ExpectNear(w.path->GetPosition(5.0f), Vector3(5, 0, 0), 0.05f, "5 m along");
    // In way-point units this place would be 1.5; in distance mode the same argument counts metres
    // from the start.
    ExpectNear(w.path->GetPosition(15.0f), Vector3(15, 0, 0), 0.05f, "15 m along");
    engine::HeadlessDriver driver(w.engine);
    engine::GameObject* prop = engine::GameObject::Create("Prop");
    w.path->Target = &prop->transform();
    w.path->position = 50.0f;  // clamped to the length
    // The frame does two things: it writes the clamped position back into the field, 50 becoming
    // 20, and it places the target there.
    driver.RunFrame();
    EXPECT_FLOAT_EQ(w.path->position, 20.0f);
    ExpectNear(prop->transform().position(), Vector3(20, 0, 0), 1e-3f, "target at the end");
}

TEST(OrvoPath, EditingInsertsMidpointsAndRemovingLeavesLengthsStale) {
    PathWorld w({Vector3(0, 0, 0), Vector3(10, 0, 0)});
    w.path->InsertNode(1);
    ASSERT_EQ(w.path->WayPoints.size(), 3u);
    ExpectNear(w.path->WayPoints[1].position, Vector3(5, 0, 0), 1e-5f, "midpoint");
    // Index 3 is one past the last point, so there is no right-hand neighbour to halve towards.
    // The new point continues the last step from 5 to 10 and lands at 15.
    w.path->InsertNode(3);
    ExpectNear(w.path->WayPoints[3].position, Vector3(15, 0, 0), 1e-5f, "after the last");
    const float before = w.path->m_pathLength;
    w.path->RemoveNode(3);
    EXPECT_FLOAT_EQ(w.path->m_pathLength, before);  // stale until the next recompute
    w.path->CalculateTangents();
    EXPECT_NEAR(w.path->m_pathLength, 10.0f, 1e-3f);
    // Swaps entries 0 and 1, giving 5, 0, 10. The set of points is unchanged, so the median point
    // stays at 5.
    w.path->MoveNodeDown(0);
    ExpectNear(w.path->WayPoints[0].position, Vector3(5, 0, 0), 1e-5f, "swapped");
    ExpectNear(w.path->GetMedianPoint(), Vector3(5, 0, 0), 1e-5f, "median");
}

TEST(MovableObject, WavesWithItsPeriodAndIsCutAtItsLimits) {
    engine::Engine engine;
    engine::GameObject* go = engine::GameObject::Create("Platform");
    // Placed before the component is added: y = 2 is the rest height to which the checks below add
    // the wave.
    go->transform().SetPosition(Vector3(1, 2, 3));
    auto* m = go->AddComponent<MovableObject>();
    struct Case {
        MovableObject::AutoMovement mode;
        float amplitude, time, want;
    };
    using M = MovableObject::AutoMovement;
    // One wave lasts 1 s, so 1.25 s matches 0.25 s. The sine starts at its middle and the triangle
    // at its lowest point, reaching its top at 0.5 s. An amplitude of 0.5 is cut to 0.25 either
    // way by the default limits.
    for (const Case& c :
         {Case{M::Sine, 0.2f, 0.25f, 0.2f}, Case{M::Sine, 0.2f, 0.75f, -0.2f}, Case{M::Sine, 0.2f, 1.25f, 0.2f},
          Case{M::Sine, 0.5f, 0.25f, 0.25f}, Case{M::Sine, 0.5f, 0.75f, -0.25f}, Case{M::Triangle, 0.2f, 0.0f, -0.2f},
          Case{M::Triangle, 0.2f, 0.25f, 0.0f}, Case{M::Triangle, 0.2f, 0.5f, 0.2f},
          Case{M::Triangle, 0.2f, 1.5f, 0.2f}}) {
        m->autoMode = c.mode;
        m->autoAmplitude = c.amplitude;
        m->Step(0.02f, c.time);
        EXPECT_NEAR(m->position, c.want, 1e-4f) << static_cast<int>(c.mode) << " A " << c.amplitude << " t " << c.time;
        // The same object goes through all the cases, so this also shows that the offset is
        // applied to the rest height and does not build up from step to step.
        EXPECT_NEAR(go->transform().position().y, 2.0f + c.want, 1e-4f);
    }
}

TEST(TextEqualizer, GivesEveryLabelTheSmallestBestFitSize) {
    engine::Engine engine;
    engine::HeadlessDriver driver(engine);
    auto label = [](const char* text, float width) {
        engine::GameObject* go = engine::GameObject::Create(text);
        auto* t = go->AddComponent<engine::Text>();
        t->text = text;
        // Without wrapping, a long text cannot fit by breaking into lines, so the width of the
        // label decides its size.
        t->horizontalWrap = false;
        go->transform().rect().sizeDelta = engine::Vector2(width, 200);
        return t;
    };
    engine::Text* wide = label("Go", 400);
    engine::Text* narrow = label("Settings", 120);
    engine::GameObject* holder = engine::GameObject::Create("Equalizer");
    auto* eq = holder->AddComponent<TextEqualizer>();
    eq->texts = {wide, narrow};
    driver.RunFrame();
    // Best fit is switched on again for a moment, with a range of 1 to 100, to work out the
    // expected size from the label itself instead of from the equalizer.
    narrow->resizeTextForBestFit = true;
    narrow->resizeTextMaxSize = 100;
    narrow->resizeTextMinSize = 1;
    const int narrowFit = narrow->SizeFor(engine::Vector2(120, 200));
    narrow->resizeTextForBestFit = false;
    // Being below the upper bound of 100 shows that the narrow width really limited the size.
    EXPECT_LT(eq->size, 100);
    EXPECT_EQ(eq->size, narrowFit);
    EXPECT_EQ(wide->fontSize, eq->size);
    EXPECT_EQ(narrow->fontSize, eq->size);
    // If best fit stayed on, the wide label could choose a size of its own and the common size
    // would have no effect.
    EXPECT_FALSE(wide->resizeTextForBestFit);
}

}  // namespace
}  // namespace game
