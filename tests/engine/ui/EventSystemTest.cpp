// The event system headless: clicks, the drag threshold, a press without a drag, top-most
// targets, canvas groups, and pointers on rotated and scaled layouts.
#include "UiFixture.h"

#include "engine/core/Debug.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Slider.h"

#include <stdexcept>

namespace engine::testing {
namespace {

using Events = std::vector<std::string>;

// The tests queue pointer input with Down, Move and Up, let Frame process it, and then read the
// outcome from listener counts, tints or the event names an EventLog collected. Input steps are
// usually separated by a frame, so the expected sequences depend on that pacing. Layout positions
// are offsets from the screen centre at (960, 540), while pointer positions are screen pixels: an
// element at x 600 is pressed at x 1560.
class EventSystemTest : public UiFixture {};

// A centred 200 × 100 button spans x 860 … 1060, y 490 … 590 on the 1920 × 1080 screen.
TEST_F(EventSystemTest, AClickIsADownAndUpOnTheSameButton) {
    struct Case {
        const char* what;
        Vector2 down, up;
        int clicks;
    };
    // The edge row uses two opposite corners, 960 - 100 and 540 - 50 for the press, 960 + 100 and
    // 540 + 50 for the release, so the hit test must include both the low and the high borders.
    const Case cases[] = {
        {"down and up inside", {960, 540}, {965, 545}, 1},
        {"released outside", {960, 540}, {1200, 540}, 0},
        {"pressed outside, released inside", {1200, 540}, {960, 540}, 0},
        {"on the edge counts as inside", {860, 490}, {1060, 590}, 1},
    };
    GameObject* go = Target("Button", {0, 0}, {200, 100});
    auto* button = go->AddComponent<Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    // One button serves all the rows, so each row has to release what it pressed; a press left
    // open would carry over into the next row.
    for (const Case& c : cases) {
        clicks = 0;
        Down(c.down);
        Frame();
        Up(c.up);
        Frame();
        EXPECT_EQ(clicks, c.clicks) << c.what;
    }
}

TEST_F(EventSystemTest, ButtonsThatCannotInteractOrHaveNoListenersDoNothing) {
    GameObject* go = Target("Button", {0, 0}, {200, 100});
    auto* button = go->AddComponent<Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    // The button's own flag is tested first and restored before the group's flag is cleared, so
    // each refused click has a single cause.
    button->interactable = false;
    Click({960, 540});
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(go->GetComponent<Image>()->tint, button->disabledColor);

    button->interactable = true;
    // The group goes on the canvas object rather than the button, which shows that the flag is
    // inherited down the hierarchy.
    auto* group = canvasObject->AddComponent<CanvasGroup>();
    group->interactable = false;
    Click({960, 540});
    EXPECT_EQ(clicks, 0) << "a canvas group above forbids interaction";

    // This click at the same point does arrive, which proves that the zeros above came from the
    // flags and not from a missed target.
    group->interactable = true;
    Click({960, 540});
    EXPECT_EQ(clicks, 1);
    // The counter is not reset here: it stays at the 1 from the previous click because the
    // listener is gone.
    button->onClick.RemoveAllListeners();
    Click({960, 540});
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, APressedButtonIsTintedUntilReleased) {
    GameObject* go = Target("Button", {0, 0}, {200, 100});
    auto* button = go->AddComponent<Button>();
    Down({960, 540});
    Frame();
    EXPECT_TRUE(button->isPressed());
    EXPECT_EQ(go->GetComponent<Image>()->tint, button->pressedColor);
    // The release lies outside the 1920 × 1080 screen, so the button must learn of it without
    // being under the pointer. That is also why the tint returns to normal rather than
    // highlighted.
    Up({2000, 2000});
    Frame();
    EXPECT_FALSE(button->isPressed());
    EXPECT_EQ(go->GetComponent<Image>()->tint, button->normalColor);
}

TEST_F(EventSystemTest, TheMouseOverAButtonHighlightsIt) {
    GameObject* go = Target("Button", {0, 0}, {200, 100});
    auto* button = go->AddComponent<Button>();
    // The icon covers x 935 … 985 and so lies under the pointer itself; the button can only be
    // highlighted through its child.
    Target("Icon", {0, 0}, {50, 50}, &go->transform());  // a child graphic on top still counts
    Move({960, 540});
    Frame();
    EXPECT_TRUE(button->isHighlighted());
    EXPECT_EQ(go->GetComponent<Image>()->tint, button->highlightedColor);
    Move({100, 100});
    Frame();
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_EQ(go->GetComponent<Image>()->tint, button->normalColor);
}

TEST_F(EventSystemTest, DragsBeginPastTheThresholdAndEndOnlyAfterTheyBegan) {
    struct Case {
        const char* what;
        std::vector<Vector2> moves;  // after the press at (960, 540), one frame each
        Events expected;
    };
    // Distance counts from the press, not along the path: the jitter row travels 5 and then about
    // 7.8 px, over 10 in total, yet ends only 6 px from the press and stays a click. In the drag
    // row 965 is 5 px away and does nothing, 975 is 15 px away and gives "begin" and the first
    // "drag" in one frame, and 990 gives the second. The click still comes, before "end", because
    // the same object took both press and drag.
    const Case cases[] = {
        // a press without a drag ends nothing
        {"press and release", {}, {"down", "up", "click"}},
        // moving less than the threshold (10 px) is still a press
        {"jitter below the threshold", {{965, 540}, {960, 546}}, {"down", "up", "click"}},
        // past the threshold the drag begins and every move drags; the release ends it
        {"drag", {{965, 540}, {975, 540}, {990, 540}}, {"down", "begin", "drag", "drag", "up", "click", "end"}},
    };
    GameObject* go = Target("Wheel", {0, 0}, {300, 300});
    auto* trigger = go->AddComponent<EventTrigger>();
    EventLog log;
    log.Attach(*trigger);
    for (const Case& c : cases) {
        log.events.clear();
        Down({960, 540});
        Frame();
        for (Vector2 m : c.moves) {
            Move(m);
            Frame();
        }
        // The release repeats the last position so that it adds no movement of its own. The empty
        // case is handled apart because back() on an empty vector is undefined.
        Up(c.moves.empty() ? Vector2(960, 540) : c.moves.back());
        Frame();
        EXPECT_EQ(log.events, c.expected) << c.what;
    }
}

TEST_F(EventSystemTest, AHoldThatNeverDragsStaysHeldUntilALaterDragEnds) {
    // The steering wheel pattern: held on pointer-down, let go on end of drag.
    GameObject* go = Target("Wheel", {0, 0}, {300, 300});
    auto* trigger = go->AddComponent<EventTrigger>();
    bool held = false;
    trigger->Add(PointerEventType::PointerDown, [&](PointerEventData& d) {
        d.Use();
        held = true;
    });
    trigger->Add(PointerEventType::EndDrag, [&](PointerEventData&) { held = false; });
    Click({960, 540});
    EXPECT_TRUE(held) << "a press without a drag must not end the hold";
    Down({960, 540});
    Frame();
    // This is about 45 px from the press, well past the threshold, so the release below has a drag
    // to end.
    Move({1000, 560});
    Frame();
    EXPECT_TRUE(held);
    Up({1000, 560});
    Frame();
    EXPECT_FALSE(held);
}

TEST_F(EventSystemTest, DragPositionsAndDeltasAreScreenPixels) {
    GameObject* go = Target("Pad", {0, 0}, {400, 400});
    auto* trigger = go->AddComponent<EventTrigger>();
    std::vector<Vector2> positions, deltas;
    Vector2 press;
    trigger->Add(PointerEventType::Drag, [&](PointerEventData& d) {
        positions.push_back(d.position);
        deltas.push_back(d.delta);
        press = d.pressPosition;
    });
    Down({900, 500});
    Frame();
    // The first delta is the whole 20 px since the press, not just the part beyond the threshold.
    // The second is measured from the previous position: (930 - 920, 480 - 500) = (10, -20).
    Move({920, 500});
    Frame();
    Move({930, 480});
    Frame();
    Up({930, 480});
    Frame();
    EXPECT_EQ(positions, (std::vector<Vector2>{{920, 500}, {930, 480}}));
    EXPECT_EQ(deltas, (std::vector<Vector2>{{20, 0}, {10, -20}}));
    EXPECT_EQ(press, Vector2(900, 500));
}

TEST_F(EventSystemTest, ADragTakenByAParentCancelsTheButtonsClick) {
    GameObject* list = Target("List", {0, 0}, {600, 600});
    EventLog parent;
    parent.Attach(*list->AddComponent<EventTrigger>());
    // The button takes the press, so the list never logs a "down"; it enters only once the
    // movement becomes a drag.
    GameObject* item = Target("Item", {0, 0}, {200, 100}, &list->transform());
    auto* button = item->AddComponent<Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    Down({960, 540});
    Frame();
    Move({960, 600});
    Frame();
    EXPECT_FALSE(button->isPressed()) << "the press ended when the parent took the drag";
    // The pointer returns to the button before the release, so the missing click is due to the
    // drag and not to where the pointer was let go.
    Up({960, 540});
    Frame();
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(parent.events, (Events{"begin", "drag", "end"}));
}

TEST_F(EventSystemTest, ThePointerHitsTheTopMostRaycastTarget) {
    struct Case {
        const char* what;
        // Runs after both objects exist and before the layout frame, so the raycast sees its
        // changes.
        std::function<void(GameObject* below, GameObject* above)> setUp;
        const char* expected;  // name of the object hit, "" for none
    };
    const Case cases[] = {
        {"the later sibling lies on top", [](GameObject*, GameObject*) {}, "Above"},
        {"a graphic that is no raycast target lets the pointer through",
         [](GameObject*, GameObject* above) { above->GetComponent<Image>()->raycastTarget = false; }, "Below"},
        {"a group that blocks no raycasts lets the pointer through",
         [](GameObject*, GameObject* above) { above->AddComponent<CanvasGroup>()->blocksRaycasts = false; }, "Below"},
        {"an inactive object is not hit", [](GameObject*, GameObject* above) { above->SetActive(false); }, "Below"},
        {"a transparent image still takes the pointer",
         [](GameObject*, GameObject* above) { above->GetComponent<Image>()->color.a = 0.0f; }, "Above"},
        {"an element without graphic is not hit",
         [](GameObject* below, GameObject* above) {
             // Without its image the upper object cannot be hit, and the lower one is switched off
             // so that it does not answer instead; the ray must then find nothing.
             Destroy(above->GetComponent<Image>());
             below->SetActive(false);
         },
         ""},
    };
    for (const Case& c : cases) {
        GameObject* below = Target("Below", {0, 0}, {300, 300});
        // Shifted by 50 px, this one spans x 860 … 1160 and the lower one 810 … 1110, so the
        // tested point lies inside both.
        GameObject* above = Target("Above", {50, 0}, {300, 300});
        c.setUp(below, above);
        Frame();  // lay out
        GameObject* hit = EventSystem::Raycast({960, 540}, UiSystem::Get()->nodes());
        EXPECT_EQ(hit != nullptr ? hit->name() : std::string(), c.expected) << c.what;
        Destroy(below);
        Destroy(above);
        // Lets the destroyed pair go before the next row builds another at the same place, where
        // leftovers could be hit instead.
        Frame();
    }
}

TEST_F(EventSystemTest, ACanvasWithAHigherSortingOrderTakesThePointerFirst) {
    GameObject* overlay = GameObject::Create("Overlay");
    // The overlay's element is created first, so creation order alone would not put it on top; the
    // sorting order has to decide.
    overlay->AddComponent<Canvas>()->sortingOrder = 5;
    GameObject* top = Element("Top", &overlay->transform(), {0, 0}, {300, 300});
    top->AddComponent<Image>();
    Target("Bottom", {0, 0}, {300, 300});  // created later, on the canvas of order 0
    Frame();
    GameObject* hit = EventSystem::Raycast({960, 540}, UiSystem::Get()->nodes());
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->name(), "Top");
}

TEST_F(EventSystemTest, RotatedAndScaledElementsAreHitWhereTheyAreDrawn) {
    // A 200 × 200 square turned 45° reaches 141 px from its centre along the axes, not its corners.
    GameObject* diamond = Target("Diamond", {0, 0}, {200, 200});
    diamond->transform().SetLocalEulerAngles({0, 0, 45});
    GameObject* wide = Target("Wide", {-600, 0}, {100, 100});
    wide->transform().SetLocalScale({3, 1, 1});
    Frame();
    const auto& nodes = UiSystem::Get()->nodes();
    auto nameAt = [&](Vector2 p) {
        GameObject* g = EventSystem::Raycast(p, nodes);
        return g != nullptr ? g->name() : std::string();
    };
    // Along the axis the turned square reaches 141 px, so 135 hits although the unturned one would
    // end at 100. At (95, 95) the offsets add up to 190, beyond the 141 that the slanted edge
    // allows. The wide element is centred at x 360 with a half width of 50 × 3 = 150, so 140 hits
    // and 160 misses.
    EXPECT_EQ(nameAt({960 + 135, 540}), "Diamond");
    EXPECT_EQ(nameAt({960 + 95, 540 + 95}), "");  // the square's corner before turning
    EXPECT_EQ(nameAt({360 - 140, 540}), "Wide");  // 300 px wide after scaling
    EXPECT_EQ(nameAt({360 - 160, 540}), "");
}

TEST_F(EventSystemTest, TouchesAreIndependentPointers) {
    GameObject* gas = Target("Gas", {600, 0}, {200, 200});
    GameObject* brake = Target("Brake", {-600, 0}, {200, 200});
    EventLog gasLog, brakeLog;
    gasLog.Attach(*gas->AddComponent<EventTrigger>());
    brakeLog.Attach(*brake->AddComponent<EventTrigger>());
    Down({1560, 540}, 0);
    Frame();
    // The second finger lands while the first is still down, so the release of finger 0 must end
    // only the press on the gas.
    Down({360, 540}, 1);
    Frame();
    Up({1560, 540}, 0);
    Frame();
    EXPECT_EQ(gasLog.events, (Events{"down", "up", "click"}));
    EXPECT_EQ(brakeLog.events, (Events{"down"}));
    Up({360, 540}, 1);
    Frame();
    EXPECT_EQ(brakeLog.events, (Events{"down", "up", "click"}));
}

TEST_F(EventSystemTest, AListenerThatThrowsIsLoggedAndTheNextClickStillArrives) {
    GameObject* go = Target("Button", {0, 0}, {200, 100});
    auto* button = go->AddComponent<Button>();
    int clicks = 0;
    button->onClick.AddListener([&] {
        // The count rises before the throw, so the failed call is included in the 2 expected at
        // the end.
        if (++clicks == 1) throw std::runtime_error("listener failed");
    });
    LogCapture log;
    Click({960, 540});
    EXPECT_TRUE(log.Contains(LogLevel::Error, "OnPointerClick")) << "the exception is reported";
    // The exception must not leave the button stuck in its pressed state.
    EXPECT_FALSE(button->isPressed());
    Click({960, 540});
    EXPECT_EQ(clicks, 2);
}

TEST_F(EventSystemTest, AnObjectDestroyedWhilePressedGetsNoMoreEvents) {
    GameObject* go = Target("Button", {0, 0}, {200, 100});
    auto* button = go->AddComponent<Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    Down({960, 540});
    Frame();
    // Destroyed between press and release, when the event system has a press in progress on it.
    // The pointers to the object and its button are not used after this; only the local counter is
    // checked.
    Destroy(go);
    Frame();
    Up({960, 540});
    Frame();
    EXPECT_EQ(clicks, 0);
}

TEST_F(EventSystemTest, ASliderFollowsThePressAndTheDragAtOnce) {
    // A 400 px track centred on the screen: x 760 … 1160.
    GameObject* go = Target("Slider", {0, 0}, {400, 40});
    auto* slider = go->AddComponent<Slider>();
    slider->SetMinValue(200);
    slider->SetMaxValue(500);
    std::vector<float> changes;
    // Added after the limits are set, so the value's move up to 200 is not among the recorded
    // changes.
    slider->onValueChanged.AddListener([&](float v) { changes.push_back(v); });
    EXPECT_EQ(slider->value(), 200.0f) << "the value is kept within the limits";

    // (860 - 760) / 400 = 0.25, and 200 + 0.25 × 300 = 275.
    Down({860, 540});  // a quarter along
    Frame();
    EXPECT_FLOAT_EQ(slider->value(), 275.0f);
    // Only 3 px from the press, where other drags need 10: 103 / 400 = 0.2575 gives 277.25.
    Move({863, 540});  // sliders drag without a threshold
    Frame();
    EXPECT_TRUE(slider->isDragging());
    EXPECT_FLOAT_EQ(slider->value(), 277.25f);
    Move({2000, 540});  // past the end
    Frame();
    EXPECT_FLOAT_EQ(slider->value(), 500.0f);
    Up({2000, 540});
    Frame();
    EXPECT_FALSE(slider->isDragging());
    // One notification per change of value; the release at the same position adds none.
    EXPECT_EQ(changes, (std::vector<float>{275.0f, 277.25f, 500.0f}));

    slider->SetWholeNumbers(true);
    slider->SetValue(333.4f);
    EXPECT_EQ(slider->value(), 333.0f);
    // Lowering the maximum below the current 333 pulls the value down with it, and listeners are
    // told.
    slider->SetMaxValue(300);
    EXPECT_EQ(slider->value(), 300.0f);
    slider->SetValueWithoutNotify(250);
    // The last recorded change is still the 300 from the new maximum, so the silent set to 250 did
    // not reach the listener.
    EXPECT_EQ(changes.back(), 300.0f);
}

}  // namespace
}  // namespace engine::testing
