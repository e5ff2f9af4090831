// KzBlockArena: blocks made while a car's arena is open lie in it, what does not fit goes to the
// heap, and placed memory stays valid for whoever frees it last.

#include "vehicle/sim/KzBlockArena.h"
#include "vehicle/sim/KzComponent.h"
#include "vehicle/sim/KzWheel.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace vehicle {
namespace {

/// A block with one output, to join a wheel to.
struct Shaft : KzComponent {
    Shaft() { Initialize(); }
    void Initialize() override {
        SetInputs(0);
        SetOutputs(1);
    }
};

TEST(KzBlockArena, PlacesBlocksWhileOpenTheRestOnTheHeapAndStartsAgainWhenEmptied) {
    KzBlockArena arena(1024);
    auto outside = std::make_unique<KzWheel>();
    std::vector<std::unique_ptr<KzWheel>> wheels;
    {
        KzBlockArena::Scope placed(arena);
        for (int i = 0; i < 8; ++i) wheels.push_back(std::make_unique<KzWheel>());
    }
    auto after = std::make_unique<KzWheel>();
    EXPECT_FALSE(arena.Holds(outside.get()));  // made before the scope opened
    EXPECT_FALSE(arena.Holds(after.get()));    // and after it closed
    EXPECT_TRUE(arena.Holds(wheels[0].get()));
    EXPECT_TRUE(arena.Holds(wheels[1].get()));
    EXPECT_FALSE(arena.Holds(wheels[7].get()));  // eight wheels do not fit in 1 KB: the heap takes the rest
    EXPECT_LE(arena.used(), 1024u);
    for (auto& w : wheels) w->L = 2.0f;  // every one is usable wherever it lies

    const void* first = wheels[0].get();
    wheels.clear();
    EXPECT_EQ(arena.live(), 0u);
    EXPECT_EQ(arena.used(), 0u);
    KzBlockArena::Scope placed(arena);
    auto again = std::make_unique<KzWheel>();
    EXPECT_EQ(static_cast<const void*>(again.get()), first);
}

TEST(KzBlockArena, PlacedMemoryOutlivesTheArenaUntilTheLastFree) {
    std::unique_ptr<KzWheel> wheel;
    std::unique_ptr<Shaft> shaft;
    {
        KzBlockArena arena(4096);
        KzBlockArena::Scope placed(arena);
        wheel = std::make_unique<KzWheel>();
        shaft = std::make_unique<Shaft>();
        ASSERT_TRUE(KzComponent::Connect(*wheel, 0, *shaft, 0));
        EXPECT_TRUE(arena.Holds(wheel->inputs()[0].get()));
        EXPECT_EQ(wheel->inputs()[0], shaft->outputs()[0]);
    }                              // the arena is gone; what was placed in it is not
    wheel->inputs()[0]->L = 1.5f;  // still valid memory (an address sanitizer run would catch a use after free)
    EXPECT_FLOAT_EQ(shaft->outputs()[0]->L, 1.5f);
    shaft.reset();
    EXPECT_EQ(wheel->inputs()[0], nullptr);
    wheel.reset();  // the last placed allocation frees the arena's memory
}

}  // namespace
}  // namespace vehicle
