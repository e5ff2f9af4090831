// Engine settings read from a file: every number outside what an engine can be is refused with
// the field's name, so no sweep over them can hang or print NaN.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

#include "vehicle/settings/SettingsReader.h"

namespace vehicle {
namespace {

TEST(SettingsReader, EngineNumbersOutOfRangeAreRefusedByName) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"maxRpm": 3e38})", "field 'maxRpm'"},
        {R"({"maxRpm": 1e9})", "field 'maxRpm'"},
        {R"({"peakRpmTorque": 3e38})", "field 'peakRpmTorque'"},
        {R"({"idleRpm": -5})", "field 'idleRpm'"},
        {R"({"inertia": 1e30})", "field 'inertia'"},
        {R"({"viscousFriction": 1e20})", "field 'viscousFriction'"},
        {R"({"rpmLimiterCutoffTime": 1e10})", "field 'rpmLimiterCutoffTime'"},
    };
    for (const auto& [text, expected] : cases) {
        KzCEngine::Settings settings;
        try {
            SettingsReader::ReadEngine(nlohmann::json::parse(text), settings);
            ADD_FAILURE() << text << " was accepted";
        } catch (const SettingsError& e) {
            EXPECT_NE(std::string(e.what()).find(expected), std::string::npos) << text << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find("out of range"), std::string::npos) << e.what();
        }
    }
    // The cars' own figures read as they stand.
    KzCEngine::Settings settings;
    SettingsReader::ReadEngine(nlohmann::json::parse(R"({"maxRpm": 6500, "peakRpmTorque": 616, "inertia": 0.3})"),
                               settings);
    EXPECT_EQ(settings.maxRpm, 6500.0f);
}

}  // namespace
}  // namespace vehicle
