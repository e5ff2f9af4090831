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

TEST(CarFile, UnknownFieldsAreNamedInOneWarningEachAndTheFileStillLoads) {
    // A misspelt key would do nothing: the reader says so, and keeps the rest of the file.
    const char* text = R"({"bodySlots": ["paint"], "mas": 900, "mass": 1200,
                           "wheels": {"radus": 0.5, "radius": 0.35}, "aero": {"drag": 1}, "audio": {"clip": "x"}})";
    engine::LogCapture log;
    const auto car = CarDesign::Parse(text, "Cars/Car9.car.json", 1);
    ASSERT_TRUE(car);
    EXPECT_FLOAT_EQ(car->mass, 1200.0f);
    EXPECT_FLOAT_EQ(car->wheels.radius, 0.35f);
    EXPECT_EQ(log.CountAt(engine::LogLevel::Warning), 3u);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "Car file 'Cars/Car9.car.json': unknown field 'mas' is ignored"),
              1u);
    EXPECT_EQ(
        log.Count(engine::LogLevel::Warning, "Car file 'Cars/Car9.car.json': unknown field 'wheels.radus' is ignored"),
        1u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "'aero.drag'"));
    EXPECT_EQ(log.CountAt(engine::LogLevel::Error), 0u);

    // A section that is not an object is refused like any field of the wrong type.
    engine::LogCapture refused;
    EXPECT_FALSE(CarDesign::Parse(R"({"bodySlots": ["paint"], "aero": 5})", "x", 1));
    EXPECT_TRUE(refused.Contains(engine::LogLevel::Error, "field 'aero'"));
}

TEST(CarFile, TheShippedCarsLoadWithoutAWarning) {
    engine::LogCapture log;
    for (int c = 1; c <= 5; ++c) EXPECT_TRUE(CarDesign::Load(c)) << c;
    EXPECT_EQ(log.CountAt(engine::LogLevel::Warning), 0u) << (log.size() > 0 ? log.lines()[0].text : "");
    EXPECT_EQ(log.CountAt(engine::LogLevel::Error), 0u);
}

}  // namespace
}  // namespace game
