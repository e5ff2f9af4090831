// Scroll views headless: dragging moves the content within its bounds, a tap still clicks a button
// inside, a drag does not, the content glides on after a release, and the mask hides what lies
// outside the viewport from pointers.
#include "UiFixture.h"

#include "engine/ui/Button.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/ScrollRect.h"

namespace engine::testing {
namespace {

// A 400 × 200 viewport in the middle of the screen (x 760 … 1160, y 440 … 640) showing the left
// third of a 1200 px wide content; a button near the content's left end, an item near its right.
class ScrollRectTest : public UiFixture {
protected:
    ScrollRectTest() {
        view = Target("View", {0, 0}, {400, 200});
        view->AddComponent<RectMask2D>();
        list = Element("List", &view->transform(), {0, 0}, {1200, 200}, {0, 1}, {0, 1});
        button = Target("Play", {0, 0}, {200, 100}, &list->transform());
        SetLeft(button, 100);
        far = Target("Far", {0, 0}, {200, 100}, &list->transform());
        SetLeft(far, 900);
        scroll = view->AddComponent<ScrollRect>();
        scroll->content = &list->transform();
        scroll->vertical = false;
        clicks = 0;
        button->AddComponent<Button>()->onClick.AddListener([this] { ++clicks; });
        Frame();
    }
    static void SetLeft(GameObject* go, float x) {
        RectData& r = go->transform().rect();
        r.anchorMin = r.anchorMax = Vector2(0, 0.5f);
        r.pivot = Vector2(0, 0.5f);
        r.anchoredPosition = Vector2(x, 0);
    }
    float ContentX() const { return list->transform().rect().anchoredPosition.x; }
    void Drag(Vector2 from, Vector2 to, int steps = 6) {
        Down(from);
        Frame();
        for (int i = 1; i <= steps; ++i) {
            Move(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
            Frame();
        }
        Up(to);
        Frame();
    }

    GameObject* view = nullptr;
    GameObject* list = nullptr;
    GameObject* button = nullptr;
    GameObject* far = nullptr;
    ScrollRect* scroll = nullptr;
    int clicks = 0;
};

TEST_F(ScrollRectTest, DraggingMovesTheContentWithinItsBounds) {
    scroll->inertia = false;
    struct Case {
        const char* what;
        float dragX;     // pointer movement
        float contentX;  // where the content's left edge ends up, relative to the viewport's
        float normalized;
    };
    const Case cases[] = {
        {"a drag moves the content with the pointer", -300, -300, 0.375f},
        {"it stops at the right end", -2000, -800, 1.0f},
        {"... and at the left end", 3000, 0, 0.0f},
    };
    for (const Case& c : cases) {
        Drag({1100, 500}, {1100 + c.dragX, 500}, 10);
        EXPECT_NEAR(ContentX(), c.contentX, 1e-3f) << c.what;
        EXPECT_NEAR(scroll->normalizedPosition().x, c.normalized, 1e-4f) << c.what;
    }
    scroll->SetNormalizedPosition({0.5f, 0});
    EXPECT_NEAR(ContentX(), -400, 1e-3f);
}

TEST_F(ScrollRectTest, ATapClicksAButtonInsideAndADragStartedOnItScrolls) {
    scroll->inertia = false;
    Click({960, 540});  // the button spans x 860 … 1060
    EXPECT_EQ(clicks, 1);
    Drag({960, 540}, {760, 540});
    EXPECT_EQ(clicks, 1) << "the drag went to the scroll view";
    EXPECT_NEAR(ContentX(), -200, 1e-3f);
}

TEST_F(ScrollRectTest, TheMaskHidesContentOutsideTheViewportFromPointers) {
    scroll->inertia = false;
    auto nameAt = [&](Vector2 p) {
        GameObject* g = EventSystem::Raycast(p, UiSystem::Get()->nodes());
        return g != nullptr ? g->name() : std::string();
    };
    EXPECT_EQ(nameAt({1700, 540}), "") << "the far item lies outside the viewport";
    scroll->SetNormalizedPosition({1, 0});
    Frame();
    EXPECT_EQ(nameAt({960, 540}), "Far");
    EXPECT_EQ(nameAt({1120, 600}), "View");
}

TEST_F(ScrollRectTest, AReleasedFlingGlidesOnSlowsDownAndStopsAtTheEnd) {
    Drag({1100, 500}, {1000, 500}, 4);  // 25 px per frame: 1500 px/s
    const float released = ContentX();
    Frame();
    const float v1 = -scroll->velocity().x;
    EXPECT_LT(ContentX(), released) << "the content glides on";
    EXPECT_GT(v1, 0.0f);
    Frame(10);
    EXPECT_LT(-scroll->velocity().x, v1) << "and slows down";
    Frame(600);
    EXPECT_GE(ContentX(), -800.0f - 1e-3f) << "never past the end";
    EXPECT_EQ(scroll->velocity(), Vector2::zero());
    Down({1100, 500});
    Frame();
    EXPECT_EQ(scroll->velocity(), Vector2::zero()) << "a touch catches it";
}

}  // namespace
}  // namespace engine::testing
