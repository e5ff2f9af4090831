// Where developer overlays go: beside the visible UI of the frame and the boxes other overlays
// hold, never on them.
#include "UiFixture.h"

#include "engine/core/Transform.h"
#include "engine/ui/OverlaySpace.h"
#include "engine/ui/Text.h"

namespace engine::testing {
namespace {

bool Overlaps(const Rect& a, const Rect& b) {
    return a.xMin() < b.xMax() && b.xMin() < a.xMax() && a.yMin() < b.yMax() && b.yMin() < a.yMax();
}

class OverlaySpaceTest : public UiFixture {
protected:
    OverlaySpaceTest() {
        screenWidth = 1000;
        screenHeight = 600;
        canvas->referenceResolution = {1000, 600};  // canvas units are pixels
        OverlaySpace::ReleaseAll();
    }
    ~OverlaySpaceTest() override { OverlaySpace::ReleaseAll(); }

    /// A picture with its top-left corner at (x, y) on the screen (pixels, y down).
    GameObject* Picture(float x, float y, float w, float h, float alpha = 1.0f) {
        GameObject* go = Element("Picture", nullptr, {x, -y}, {w, h}, {0, 1}, {0, 1});
        go->AddComponent<Image>()->color.a = alpha;
        return go;
    }
};

TEST_F(OverlaySpaceTest, TakesTheFirstPlaceClearOfTheVisibleUi) {
    Picture(0, 0, 300, 150);         // gauges at the top left
    Picture(0, 400, 300, 200);       // a wheel at the bottom left
    Picture(400, 0, 600, 60);        // a bar along the top right
    Picture(0, 0, 1000, 600, 0.0f);  // an invisible touch area over everything: not on screen
    Frame();

    Rect box;
    ASSERT_EQ(OverlaySpace::Find({400, 200}, box), 0);
    // Top-most first: under the bar, right of the gauges (with the margin).
    EXPECT_GE(box.x, 300.0f + OverlaySpace::kMargin);
    EXPECT_GE(box.y, 60.0f + OverlaySpace::kMargin);
    EXPECT_LE(box.y, 60.0f + OverlaySpace::kMargin + OverlaySpace::kCell);
    EXPECT_TRUE(OverlaySpace::IsFree(box));
    // Left-most first: the column under the gauges, above the wheel.
    ASSERT_EQ(OverlaySpace::Find({250, 200}, box, {}, OverlaySpace::Scan::LeftFirst), 0);
    EXPECT_LE(box.x, OverlaySpace::kMargin);
    EXPECT_GE(box.y, 150.0f + OverlaySpace::kMargin);
    EXPECT_LE(box.yMax(), 400.0f - OverlaySpace::kMargin);

    // Nothing this large fits: the place covering the least, and how much it covers.
    EXPECT_GT(OverlaySpace::Find({900, 500}, box), 0);
    EXPECT_GT(OverlaySpace::Find({2000, 100}, box), 0);      // wider than the screen
    EXPECT_FALSE(OverlaySpace::IsFree({-10, 200, 50, 50}));  // off the screen
}

TEST_F(OverlaySpaceTest, HeldBoxesAreAvoidedExceptTheOwnOne) {
    Frame();
    Rect box;
    ASSERT_EQ(OverlaySpace::Find({200, 100}, box), 0);
    EXPECT_LE(box.x, OverlaySpace::kMargin);
    OverlaySpace::Hold("First", box);
    Rect second;
    ASSERT_EQ(OverlaySpace::Find({200, 100}, second), 0);
    EXPECT_FALSE(Overlaps(second, box));
    // The owner itself may stay where it is.
    EXPECT_TRUE(OverlaySpace::IsFree(box, "First"));
    EXPECT_FALSE(OverlaySpace::IsFree(box));
    OverlaySpace::Release("First");
    EXPECT_TRUE(OverlaySpace::IsFree(box));
}

TEST_F(OverlaySpaceTest, TextsCountByTheirWordsAndBackdropsNotAtAll) {
    // A wide label with a short word in its middle, an empty label across the screen, a dimmed
    // backdrop over all of it.
    GameObject* label = Element("Title", nullptr, {0, -20}, {1000, 80}, {0.5f, 1}, {0.5f, 1});
    Text* title = label->AddComponent<Text>();
    title->text = "Level 3";
    title->fontSize = 40;
    title->alignment = TextAnchor::MiddleCenter;
    GameObject* empty = Element("Empty", nullptr, {0, 0}, {1000, 300});
    empty->AddComponent<Text>();
    Picture(0, 0, 1000, 600, 0.5f);
    Frame();

    Rect box;
    ASSERT_EQ(OverlaySpace::Find({300, 200}, box), 0);
    EXPECT_LT(box.y, 20.0f) << "the label's rectangle beside its word is free";
    EXPECT_FALSE(OverlaySpace::IsFree({450, 40, 100, 40})) << "the word itself is taken";
}

TEST_F(OverlaySpaceTest, ATurnedGraphicKeepsItsFootprint) {
    // A wheel turning about its centre at the bottom left (screen 0..300 × 300..600).
    GameObject* wheel = Element("Wheel", nullptr, {150, -450}, {300, 300}, {0, 1}, {0.5f, 0.5f});
    wheel->AddComponent<Image>();
    Frame();
    Rect before;
    ASSERT_EQ(OverlaySpace::Find({300, 250}, before, {}, OverlaySpace::Scan::LeftFirst), 0);
    EXPECT_LE(before.x, OverlaySpace::kMargin);
    // Turned, its rectangle's corners reach up and out; its footprint stays.
    wheel->transform().SetLocalEulerAngles({0, 0, 40});
    Frame();
    Rect after;
    ASSERT_EQ(OverlaySpace::Find({300, 250}, after, {}, OverlaySpace::Scan::LeftFirst), 0);
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.y, before.y);
}

}  // namespace
}  // namespace engine::testing
