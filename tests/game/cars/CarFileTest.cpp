// The car file reader on damaged files: each is refused with one error naming the field.
#include "game/cars/CarDesign.h"

#include "engine/core/Debug.h"

#include <gtest/gtest.h>

#include <utility>

namespace game {
namespace {

TEST(CarFile, NumbersOutsideWhatACarCanBeAreRefusedWithTheFieldNamed) {
    const std::pair<const char*, const char*> cases[] = {
        // Found by fuzzing: 1e39 became an infinite centre of mass in the physics.
        {R"({"bodySlots": ["paint"], "centerOfMass": [0, 1e39, 0]})", "field 'centerOfMass'"},
        {R"({"bodySlots": ["paint"], "centerOfMass": [0, -1e5, 0]})", "field 'centerOfMass'"},
        {R"({"bodySlots": ["paint"], "mass": 1e39})", "field 'mass'"},
        {R"({"bodySlots": ["paint"], "paint": [1, 2]})", "field 'paint'"},
    };
    for (const auto& [text, field] : cases) {
        SCOPED_TRACE(text);
        engine::LogCapture log;
        EXPECT_FALSE(CarDesign::Parse(text, "Cars/Test.car.json", 1));
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, field));
    }
    const auto fine = CarDesign::Parse(R"({"bodySlots": ["paint"], "centerOfMass": [0, 0.5, -0.2]})", "x", 1);
    ASSERT_TRUE(fine);
    EXPECT_FLOAT_EQ(fine->centerOfMass.y, 0.5f);
}

}  // namespace
}  // namespace game
