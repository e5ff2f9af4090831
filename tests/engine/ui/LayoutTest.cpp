// Canvas scaling and rectangle layout: where elements land on screens of other sizes.
#include "UiFixture.h"

#include "engine/core/SceneManager.h"
#include "engine/ui/UiLayout.h"

namespace engine::testing {
namespace {

TEST(CanvasScale, FollowsTheScreenFromTheReferenceResolution) {
    struct Case {
        Vector2 screen;
        float match;
        float expected;
    };
    const Case cases[] = {
        {{1920, 1080}, 0.5f, 1.0f},        // the reference itself
        {{1280, 720}, 0.5f, 2.0f / 3.0f},  // same aspect: every match agrees
        {{3840, 2160}, 0.0f, 2.0f},
        {{1920, 1200}, 0.0f, 1.0f},         // a taller screen, matched to the width
        {{1920, 1200}, 0.5f, 1.0f},         // ... the blend would cut the sides: the width fits
        {{2160, 1080}, 1.0f, 1.0f},         // wider screen, matched to the height
        {{2160, 1080}, 0.0f, 1.0f},         // ... the width would cut the top: the height fits
        {{3840, 1080}, 0.5f, 1.0f},         // ultra-wide: the height fits (not sqrt(2 × 1))
        {{720, 1280}, 0.5f, 0.375f},        // upright phone: the width fits
        {{2560, 1440}, 0.5f, 4.0f / 3.0f},  // same aspect, larger
        {{0, 0}, 0.5f, 1.0f},               // a minimised window keeps a usable scale
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Canvas::ScaleFor(c.screen, {1920, 1080}, c.match), c.expected, 1e-5f)
            << c.screen.x << "x" << c.screen.y << " match " << c.match;
    }
}

class LayoutTest : public UiFixture {
protected:
    // Screen rectangle (min, max) of an element after a layout pass.
    std::pair<Vector2, Vector2> ScreenRect(GameObject* go) {
        UiSystem::Get()->LayoutNow();
        for (const UiNode& n : UiSystem::Get()->nodes()) {
            if (n.transform == &go->transform()) {
                const Vector2 a = n.toScreen.Apply(n.rect.min()), b = n.toScreen.Apply(n.rect.max());
                return {Vector2::Min(a, b), Vector2::Max(a, b)};
            }
        }
        ADD_FAILURE() << go->name() << " was not laid out";
        return {};
    }
};

TEST_F(LayoutTest, AnchorsPivotAndSizeScaleWithTheScreen) {
    screenWidth = 1280;
    screenHeight = 720;
    // Bottom-left button 360 × 130 at (40, 40) reference pixels.
    GameObject* button = Element("Button", nullptr, {40, 40}, {360, 130}, {0, 0}, {0, 0});
    // A bar stretched along the top, 20 px from the sides, 100 high.
    GameObject* bar = Element("Bar", nullptr, {0, 0}, {-40, 100}, {0, 1}, {0.5f, 1});
    bar->transform().rect().anchorMax = {1, 1};
    // A child in the bar's right half.
    GameObject* half = Element("Half", &bar->transform(), {0, 0}, {0, 0}, {0.5f, 0});
    half->transform().rect().anchorMax = {1, 1};
    Frame();
    const float k = 2.0f / 3.0f;
    auto [bmin, bmax] = ScreenRect(button);
    EXPECT_NEAR(bmin.x, 40 * k, 1e-3f);
    EXPECT_NEAR(bmin.y, 40 * k, 1e-3f);
    EXPECT_NEAR(bmax.x, 400 * k, 1e-3f);
    EXPECT_NEAR(bmax.y, 170 * k, 1e-3f);
    // The transform reads the pivot in screen pixels (origin bottom-left).
    EXPECT_NEAR(button->transform().position().x, 40 * k, 1e-3f);
    EXPECT_NEAR(button->transform().position().y, 40 * k, 1e-3f);

    auto [tmin, tmax] = ScreenRect(bar);
    EXPECT_NEAR(tmin.x, 20 * k, 1e-3f);
    EXPECT_NEAR(tmax.x, 1280 - 20 * k, 1e-3f);
    EXPECT_NEAR(tmax.y, 720, 1e-3f);
    EXPECT_NEAR(tmin.y, 720 - 100 * k, 1e-3f);
    auto [hmin, hmax] = ScreenRect(half);
    EXPECT_NEAR(hmin.x, 640, 1e-3f);
    EXPECT_NEAR(hmax.x, tmax.x, 1e-3f);

    // Resizing the window moves everything on the next frame.
    screenWidth = 1920;
    screenHeight = 1080;
    Frame();
    EXPECT_NEAR(ScreenRect(button).first.x, 40, 1e-3f);
    EXPECT_NEAR(canvas->scaleFactor(), 1.0f, 1e-6f);
}

TEST_F(LayoutTest, ARotatedParentTurnsItsChildrenAroundItsPivot) {
    GameObject* wheel = Element("Wheel", nullptr, {0, 0}, {400, 400});
    GameObject* mark = Element("Mark", &wheel->transform(), {0, 150}, {20, 20});
    wheel->transform().SetLocalEulerAngles({0, 0, -90});  // a quarter turn clockwise on screen
    Frame();
    const Vector3 p = mark->transform().position();
    EXPECT_NEAR(p.x, 960 + 150, 1e-2f);
    EXPECT_NEAR(p.y, 540, 1e-2f);
    Rect rect;
    UiAffine map;
    ASSERT_TRUE(UiLayout::Locate(mark->transform(), UiSystem::ScreenSize(), rect, map));
    EXPECT_NEAR(map.Apply({0, 0}).x, 960 + 150, 1e-2f);
    EXPECT_FALSE(UiLayout::Locate(GameObject::Create("Loose")->transform(), UiSystem::ScreenSize(), rect, map));
}

// Reads a UI object's screen position in Start, as the steering wheel's set-up does.
class PositionProbe final : public Component {
public:
    std::string path;
    Vector3 seen{-1, -1, -1};
    void Start() override {
        if (GameObject* g = GameObject::Find(path)) seen = g->transform().position();
    }
};

TEST_F(LayoutTest, ComponentsReadLaidOutPositionsInStart) {
    // Objects made outside a scene load, after their canvas, in the same frame.
    Element("Button", nullptr, {100, -50}, {10, 10});
    auto* reader = GameObject::Create("Reader")->AddComponent<PositionProbe>();
    reader->path = "Canvas/Button";
    Frame();
    EXPECT_NEAR(reader->seen.x, 1060, 1e-3f);
    EXPECT_NEAR(reader->seen.y, 490, 1e-3f);

    // In a loaded scene, even when the reader is built before the canvas.
    SceneManager::RegisterScene("UiStartProbe", [] {
        auto* probe = GameObject::Create("Probe")->AddComponent<PositionProbe>();
        probe->path = "Hud/Wheel";
        GameObject* hud = GameObject::Create("Hud");
        hud->AddComponent<Canvas>();
        GameObject* wheel = GameObject::Create("Wheel", &hud->transform());
        wheel->transform().rect().anchorMin = wheel->transform().rect().anchorMax = Vector2(1, 0);
        wheel->transform().rect().anchoredPosition = Vector2(-300, 300);
    });
    SceneManager::LoadScene("UiStartProbe");  // the fixture's canvas goes with the old scene
    canvasObject = nullptr;
    canvas = nullptr;
    Frame(2);
    const auto* probe = GameObject::Find("Probe")->GetComponent<PositionProbe>();
    EXPECT_NEAR(probe->seen.x, 1620, 1e-3f);
    EXPECT_NEAR(probe->seen.y, 300, 1e-3f);
}

TEST_F(LayoutTest, MovingAnElementThroughItsTransformMovesItsAnchoredPosition) {
    GameObject* panel = Element("Panel", nullptr, {0, 0}, {400, 200});
    GameObject* item = Element("Item", &panel->transform(), {10, 0}, {50, 50});
    Frame();
    // The menu's way: set the local position (the pivot in the parent's space).
    item->transform().SetLocalPosition({-120, 30, 0});
    Frame();
    EXPECT_EQ(item->transform().rect().anchoredPosition, Vector2(-120, 30));
    EXPECT_NEAR(item->transform().position().x, 960 - 120, 1e-3f);
    // A world position in screen pixels works the same.
    panel->transform().SetPosition({500, 300, 0});
    Frame();
    EXPECT_NEAR(panel->transform().position().x, 500, 1e-3f);
    EXPECT_NEAR(panel->transform().position().y, 300, 1e-3f);
    EXPECT_EQ(panel->transform().rect().anchoredPosition, Vector2(500 - 960, 300 - 540));
    // Turning or scaling an element leaves its anchored position alone.
    item->transform().SetLocalEulerAngles({0, 0, 30});
    Frame();
    EXPECT_EQ(item->transform().rect().anchoredPosition, Vector2(-120, 30));
}

TEST_F(LayoutTest, AMoveIsKeptWhenTheTreeChangesInTheSameFrame) {
    // The layout finds what it wrote for an element at its place in the last pass; these changes
    // put the element elsewhere in the order, or out of it for a while.
    enum class Change { SiblingAddedBefore, SiblingHiddenBefore, ElementHiddenAFewFrames, NoChange };
    for (Change change :
         {Change::SiblingAddedBefore, Change::SiblingHiddenBefore, Change::ElementHiddenAFewFrames, Change::NoChange}) {
        GameObject* panel = Element("Panel", nullptr, {0, 0}, {400, 200});
        GameObject* first = Element("First", &panel->transform(), {0, 0}, {20, 20});
        GameObject* item = Element("Item", &panel->transform(), {10, 0}, {50, 50});
        Frame(2);
        item->transform().SetLocalPosition({-120, 30, 0});
        switch (change) {
            case Change::SiblingAddedBefore:
                Element("New", &panel->transform(), {0, 0}, {20, 20})->transform().SetAsFirstSibling();
                break;
            case Change::SiblingHiddenBefore: first->SetActive(false); break;
            case Change::ElementHiddenAFewFrames:
                item->SetActive(false);
                Frame(3);
                item->SetActive(true);
                break;
            case Change::NoChange: break;
        }
        Frame();
        EXPECT_EQ(item->transform().rect().anchoredPosition, Vector2(-120, 30)) << static_cast<int>(change);
        EXPECT_NEAR(item->transform().position().x, 960 - 120, 1e-3f) << static_cast<int>(change);
        Destroy(panel);
        Frame();
    }
}

TEST_F(LayoutTest, AFrameIsLaidOutOnceWithoutPointerInputAndReadersNeverSeeARemovedElement) {
    GameObject* panel = Element("Panel", nullptr, {0, 0}, {400, 400});
    GameObject* gone = Element("Gone", &panel->transform(), {0, 0}, {100, 100});
    Frame(2);
    UiSystem* ui = UiSystem::Get();
    const auto passesOf = [&](int frames) {
        const std::uint64_t before = ui->layoutPass();
        Frame(frames);
        return ui->layoutPass() - before;
    };
    EXPECT_EQ(passesOf(3), 3u);  // Render's pass only
    Move({100, 100});
    EXPECT_EQ(passesOf(1), 2u);  // the events are hit-tested against a pass of their own
    // Removed at the end of a frame: the layout read afterwards is a new one without it.
    Destroy(gone);
    Frame();
    ASSERT_EQ(ui->nodes().size(), 2u);  // the canvas and the panel
    EXPECT_EQ(ui->nodes()[1].transform, &panel->transform());
}

TEST_F(LayoutTest, InactiveSubtreesAreLeftOut) {
    GameObject* panel = Element("Panel", nullptr, {0, 0}, {400, 400});
    GameObject* child = Element("Child", &panel->transform(), {0, 0}, {100, 100});
    panel->SetActive(false);
    Frame();
    for (const UiNode& n : UiSystem::Get()->nodes()) {
        EXPECT_NE(n.transform, &child->transform());
        EXPECT_NE(n.transform, &panel->transform());
    }
    canvasObject->SetActive(false);
    Frame();
    EXPECT_TRUE(UiSystem::Get()->nodes().empty());
}

}  // namespace
}  // namespace engine::testing
