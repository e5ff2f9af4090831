// The diagnostics kit: the circular buffer, the colour table, the drawing canvas's projection and
// clipping, and the pixel canvas.
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/math/Matrix4x4.h"
#include "engine/platform/HeadlessDriver.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Texture.h"
#include "vehicle/diagnostics/CircularBuffer.h"
#include "vehicle/diagnostics/ColorTable.h"
#include "vehicle/diagnostics/DrawCanvas.h"
#include "vehicle/diagnostics/PixelCanvas.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using engine::Color;
using engine::Vector2;
using engine::Vector3;
using vehicle::CircularBuffer;
using vehicle::ColorTable;
using vehicle::DrawCanvas;

std::vector<int> Contents(const CircularBuffer<int>& b) {
    std::vector<int> v;
    for (std::size_t i = 0; i < b.size(); ++i) v.push_back(b[i]);
    return v;
}

TEST(CircularBuffer, KeepsTheNewestValuesOldestFirstAcrossTheWrap) {
    struct Case {
        std::size_t capacity;
        int pushes;  // values 1..pushes
        std::vector<int> held;
    };
    const Case cases[] = {
        {3, 0, {}},         // empty
        {3, 2, {1, 2}},     // not yet full
        {3, 3, {1, 2, 3}},  // exactly full
        {3, 5, {3, 4, 5}},  // wrapped once: the two oldest dropped
        {3, 9, {7, 8, 9}},  // wrapped three times, head back at slot 0
        {1, 4, {4}},        // a single slot holds the last value
        {0, 2, {2}},        // capacity 0 is taken as 1
    };
    for (const Case& c : cases) {
        CircularBuffer<int> b(c.capacity);
        for (int i = 1; i <= c.pushes; ++i) b.Push(i);
        EXPECT_EQ(Contents(b), c.held) << "capacity " << c.capacity << ", " << c.pushes << " pushes";
        EXPECT_EQ(b.capacity(), std::max<std::size_t>(c.capacity, 1));
        EXPECT_EQ(b.full(), b.size() == b.capacity());
    }
}

TEST(CircularBuffer, PopAndClearKeepTheOrderAndTheCapacity) {
    CircularBuffer<int> b(4);
    for (int i = 1; i <= 6; ++i) b.Push(i);  // 3 4 5 6
    EXPECT_EQ(b.PopOldest(), 3);
    EXPECT_EQ(b.oldest(), 4);
    EXPECT_EQ(b.newest(), 6);
    b.Push(7);
    b.Push(8);  // full again: 4 5 6 7 → 5 6 7 8
    EXPECT_EQ(Contents(b), (std::vector<int>{5, 6, 7, 8}));
    b.Clear();
    EXPECT_TRUE(b.empty());
    EXPECT_EQ(b.capacity(), 4u);
    b.Push(9);
    EXPECT_EQ(Contents(b), std::vector<int>{9});
}

TEST(ColorTable, EveryEntryHasItsOwnNameAndOpaqueLineColours) {
    std::set<std::string> names;
    for (std::size_t i = 0; i < ColorTable::kCount; ++i) {
        const auto e = static_cast<ColorTable::Entry>(i);
        const std::string name(ColorTable::Name(e));
        EXPECT_FALSE(name.empty());
        EXPECT_TRUE(names.insert(name).second) << "duplicate name " << name;
        EXPECT_EQ(ColorTable::Find(name), e);
        const Color c = ColorTable::Get(e);
        for (float ch : {c.r, c.g, c.b, c.a}) EXPECT_TRUE(ch >= 0.0f && ch <= 1.0f) << name;
        if (e != ColorTable::Entry::PanelBack && e != ColorTable::Entry::PanelBorder) {
            EXPECT_EQ(c.a, 1.0f) << name;
        }
    }
    EXPECT_EQ(ColorTable::Find("Amber"), std::nullopt);  // names are exact
    EXPECT_EQ(ColorTable::Get(ColorTable::Entry::SolidRed), Color::red());
    EXPECT_EQ(ColorTable::Get(ColorTable::Entry::SolidGreen), Color::green());
    EXPECT_EQ(ColorTable::Get(ColorTable::Entry::SolidBlue), Color::blue());
    EXPECT_NE(ColorTable::Get(ColorTable::Entry::Blue), Color::blue());  // the load cone's blue is not solid
}

TEST(DrawCanvas, ClipsSegmentsToTheScreen) {
    const Vector2 screen(100, 50);
    struct Case {
        Vector2 a, b;
        bool visible;
        Vector2 ca, cb;  // expected after clipping
        const char* what;
    };
    const Case cases[] = {
        {{10, 10}, {90, 40}, true, {10, 10}, {90, 40}, "inside: unchanged"},
        {{-50, 25}, {150, 25}, true, {0, 25}, {100, 25}, "across both sides: cut at x = 0 and 100"},
        {{50, -25}, {50, 75}, true, {50, 0}, {50, 50}, "across top and bottom"},
        {{-10, -10}, {20, 20}, true, {0, 0}, {20, 20}, "from the corner outside"},
        {{-10, 10}, {-1, 40}, false, {}, {}, "wholly left"},
        {{120, 60}, {200, 90}, false, {}, {}, "wholly beyond the far corner"},
        {{-5, 60}, {200, 60}, false, {}, {}, "parallel to the bottom edge, below it"},
        {{0, 0}, {0, 0}, true, {0, 0}, {0, 0}, "a point on the corner"},
    };
    for (const Case& c : cases) {
        Vector2 a = c.a, b = c.b;
        EXPECT_EQ(DrawCanvas::ClipToScreen(a, b, screen), c.visible) << c.what;
        if (!c.visible) continue;
        EXPECT_NEAR(a.x, c.ca.x, 1e-3f) << c.what;
        EXPECT_NEAR(a.y, c.ca.y, 1e-3f) << c.what;
        EXPECT_NEAR(b.x, c.cb.x, 1e-3f) << c.what;
        EXPECT_NEAR(b.y, c.cb.y, 1e-3f) << c.what;
    }
}

// An eye at the origin looking along +z with a 90° field of view on a 200 × 100 screen.
struct Eye {
    Vector2 screen{200, 100};
    engine::Matrix4x4 vp = engine::Matrix4x4::Perspective(90.0f, 2.0f, 0.1f, 100.0f) *
                           engine::ViewMatrixFromPose(Vector3::zero(), engine::Quaternion::identity());
};

TEST(DrawCanvas, ProjectsWorldPointsThroughTheCamera) {
    Eye eye;
    Vector2 p;
    ASSERT_TRUE(DrawCanvas::ToScreen(eye.vp, eye.screen, {0, 0, 10}, p));
    EXPECT_NEAR(p.x, 100.0f, 1e-3f);  // straight ahead: the centre
    EXPECT_NEAR(p.y, 50.0f, 1e-3f);
    ASSERT_TRUE(DrawCanvas::ToScreen(eye.vp, eye.screen, {0, 10, 10}, p));
    EXPECT_NEAR(p.y, 0.0f, 1e-3f);  // 45° up is the top edge, and screen y grows downward
    ASSERT_TRUE(DrawCanvas::ToScreen(eye.vp, eye.screen, {10, 0, 10}, p));
    EXPECT_NEAR(p.x, 150.0f, 1e-3f);  // +x is to the right (half of the half width at aspect 2)
    EXPECT_FALSE(DrawCanvas::ToScreen(eye.vp, eye.screen, {0, 0, -5}, p));  // behind the eye
}

TEST(DrawCanvas, CutsLinesAtTheEyeAndDropsWhatIsNotInView) {
    Eye eye;
    DrawCanvas canvas;
    canvas.Line({0, -1, 5}, {0, 1, 5}, Color::red());      // in front: kept whole
    canvas.Line({0, -1, -5}, {0, -1, 5}, Color::green());  // from behind to in front: front part kept
    canvas.Line({0, 0, -5}, {1, 0, -2}, Color::blue());    // wholly behind: dropped
    canvas.Line({50, 0, 5}, {60, 0, 5}, Color::white());   // in front but off to the side: dropped
    canvas.Project(eye.vp, eye.screen);
    ASSERT_EQ(canvas.projected().size(), 2u);
    const auto& front = canvas.projected()[0];
    EXPECT_NEAR(front.a.x, 100.0f, 1e-3f);
    EXPECT_NEAR(front.a.y, 60.0f, 1e-3f);  // 1 m below at 5 m: a tenth of the screen under the centre
    EXPECT_NEAR(front.b.y, 40.0f, 1e-3f);
    const auto& cut = canvas.projected()[1];
    EXPECT_EQ(cut.color, Color::green());
    for (Vector2 q : {cut.a, cut.b}) {
        EXPECT_TRUE(q.x >= 0 && q.x <= 200 && q.y >= 0 && q.y <= 100) << q.x << ", " << q.y;
    }
    EXPECT_NEAR(cut.b.y, 60.0f, 1e-3f);  // its far end where it should be
}

TEST(DrawCanvas, ProjectsThroughTheMainCamera) {
    engine::Engine engine;
    engine::HeadlessDriver driver(engine);
    auto* cam = engine::GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->AddComponent<engine::Camera>();
    cam->transform().SetPosition({0, 2, -10});
    DrawCanvas canvas;
    canvas.Line({0, 2, 0}, {0, 3, 0}, Color::white());
    ASSERT_TRUE(canvas.ProjectWith(nullptr, {1280, 720}));
    ASSERT_EQ(canvas.projected().size(), 1u);
    EXPECT_NEAR(canvas.projected()[0].a.x, 640.0f, 0.5f);
    EXPECT_NEAR(canvas.projected()[0].a.y, 360.0f, 0.5f);  // level with the eye: the middle
    EXPECT_LT(canvas.projected()[0].b.y, 360.0f);          // higher up: nearer the top
}

TEST(DrawCanvas, AFullCanvasDropsAndCountsInsteadOfGrowing) {
    DrawCanvas::Limits limits;
    limits.worldLines = 2;
    limits.texts = 1;
    limits.textBytes = 8;
    DrawCanvas canvas(limits);
    EXPECT_TRUE(canvas.Line({}, {0, 0, 1}, Color::white()));
    EXPECT_TRUE(canvas.Line({}, {0, 0, 1}, Color::white()));
    EXPECT_FALSE(canvas.Line({}, {0, 0, 1}, Color::white()));
    EXPECT_FALSE(canvas.Text({0, 0}, "longer than eight", {}));  // too long: left out whole
    EXPECT_TRUE(canvas.Text({0, 0}, "fits", {}));
    EXPECT_FALSE(canvas.Text({0, 0}, "a", {}));  // no text slot left
    EXPECT_EQ(canvas.worldLineCount(), 2u);
    EXPECT_EQ(canvas.text(0), "fits");
    EXPECT_EQ(canvas.dropped(), 3u);
    canvas.ClearOverlay();  // a held step redraws its overlays but keeps its world lines
    EXPECT_EQ(canvas.textCount(), 0u);
    EXPECT_EQ(canvas.worldLineCount(), 2u);
    canvas.Clear();
    EXPECT_EQ(canvas.worldLineCount(), 0u);
    EXPECT_EQ(canvas.dropped(), 0u);
}

TEST(DrawCanvas, MeasuresTextLinesWithoutAWindow) {
    vehicle::TextStyle style;
    style.size = 10.0f;
    const Vector2 one = DrawCanvas::MeasureText("abcd", style);
    const Vector2 three =
        DrawCanvas::MeasureText("ab\nabcdefgh\n\xC2\xB0x\n", style);  // a trailing newline adds no line
    EXPECT_FLOAT_EQ(one.y, DrawCanvas::LineHeight(style));
    EXPECT_FLOAT_EQ(three.y, 3.0f * DrawCanvas::LineHeight(style));
    EXPECT_FLOAT_EQ(three.x, 2.0f * one.x);  // the widest line; "°" counts as one character
}

TEST(PixelCanvas, DrawsClippedLinesAndGraphsIntoItsTexture) {
    vehicle::PixelCanvas pc(16, 8);
    pc.Clear(Color::black());
    pc.Line(-1000000, 3, 1000000, 3, Color::white());  // far-off ends: clipped, not walked
    for (int x = 0; x < 16; ++x) EXPECT_EQ(pc.GetPixel(x, 3), Color::white()) << x;
    EXPECT_EQ(pc.GetPixel(0, 4), Color::black());
    pc.Line(20, 20, 30, 30, Color::red());  // wholly outside: nothing
    pc.SetPixel(-1, 0, Color::red());
    pc.FillRect(14, 6, 10, 10, Color::green());  // the part inside only
    EXPECT_EQ(pc.GetPixel(15, 7), Color::green());
    EXPECT_EQ(pc.GetPixel(13, 7), Color::black());

    pc.Clear(Color::clear());
    CircularBuffer<float> values(32);
    for (int i = 0; i < 40; ++i) values.Push(i % 2 == 0 ? 0.0f : 1.0f);  // ends with 1 (newest)
    pc.Graph(values, 0.0f, 1.0f, Color::white());
    EXPECT_EQ(pc.GetPixel(15, 7), Color::white());  // the newest value, at the top of the right edge
    EXPECT_EQ(pc.GetPixel(14, 0), Color::white());  // the one before, at the bottom
    const auto v = pc.texture()->version();
    pc.Apply();
    EXPECT_NE(pc.texture()->version(), v);
}

}  // namespace
