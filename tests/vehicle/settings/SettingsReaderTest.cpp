// Settings read from a file: every number outside what the part can be is refused with the
// field's name, so no sweep over them can hang or print NaN, and no hostile file crashes the reader.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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

// Every number of every section of a car's "vehicle" object, fed the values a hostile or careless
// file holds. Each must be refused with the field's name (nothing is silently clamped from
// 3e38, nothing turns into NaN further on).
TEST(SettingsReader, EveryNumberOfEverySectionIsRangeChecked) {
    struct Field {
        const char* section;
        const char* name;    // the field in the section
        const char* format;  // how the number is written into the field ("%s" = the number)
        const char* named;   // the name the error must give
        bool negativeOk;     // -1 is a sound value of this field
    };
    const Field fields[] = {
        {"engine", "idleRpm", "%s", "idleRpm", false},
        {"engine", "peakRpm", "%s", "peakRpm", false},
        {"engine", "maxRpm", "%s", "maxRpm", false},
        {"engine", "idleRpmTorque", "%s", "idleRpmTorque", false},
        {"engine", "peakRpmTorque", "%s", "peakRpmTorque", false},
        {"engine", "idleRpmCurveBias", "%s", "idleRpmCurveBias", true},
        {"engine", "peakRpmCurveBias", "%s", "peakRpmCurveBias", true},
        {"engine", "inertia", "%s", "inertia", false},
        {"engine", "frictionTorque", "%s", "frictionTorque", false},
        {"engine", "rotationalFriction", "%s", "rotationalFriction", false},
        {"engine", "viscousFriction", "%s", "viscousFriction", false},
        {"engine", "rpmLimiterMax", "%s", "rpmLimiterMax", false},
        {"engine", "rpmLimiterCutoffTime", "%s", "rpmLimiterCutoffTime", false},
        {"engine", "stallBias", "%s", "stallBias", false},
        {"engine", "stalledFrictionTorque", "%s", "stalledFrictionTorque", false},
        {"engine", "starterMotorBias", "%s", "starterMotorBias", true},
        {"clutch", "maxTorqueTransfer", "%s", "maxTorqueTransfer", false},
        {"clutch", "lockRpm", "%s", "lockRpm", false},
        {"clutch", "lockRatioBias", "%s", "lockRatioBias", false},
        {"gearbox", "forwardGearRatios", "[3.5, %s]", "forwardGearRatios[1]", false},
        {"gearbox", "reverseGearRatios", "[%s]", "reverseGearRatios[0]", true},
        {"gearbox", "auto2ndGearMinSpeed", "%s", "auto2ndGearMinSpeed", false},
        {"gearbox", "manualShiftTime", "%s", "manualShiftTime", false},
        {"gearbox", "autoShiftNeutralRpm", "%s", "autoShiftNeutralRpm", false},
        {"gearbox", "autoShiftFirstGearRpm", "%s", "autoShiftFirstGearRpm", false},
        {"gearbox", "autoShiftDownRevs", "%s", "autoShiftDownRevs", false},
        {"gearbox", "autoShiftUpRevs", "%s", "autoShiftUpRevs", false},
        {"gearbox", "autoShiftUpInterval", "%s", "autoShiftUpInterval", false},
        {"gearbox", "autoShiftDownInterval", "%s", "autoShiftDownInterval", false},
        {"gearbox", "automaticTransitionTime", "%s", "automaticTransitionTime", false},
        {"gearbox", "automaticShiftInterval", "%s", "automaticShiftInterval", false},
        {"gearbox", "automaticGearDownRevs", "%s", "automaticGearDownRevs", false},
        {"gearbox", "automaticGearUpRevs", "%s", "automaticGearUpRevs", false},
        {"transmission", "firstDrivenAxle", "%s", "firstDrivenAxle", false},
        {"transmission", "secondDrivenAxle", "%s", "secondDrivenAxle", false},
        {"transmission", "thirdDrivenAxle", "%s", "thirdDrivenAxle", false},
        {"transmission", "fourthDrivenAxle", "%s", "fourthDrivenAxle", false},
        {"differential", "gearRatio", "%s", "gearRatio", true},
        {"differential", "preload", "%s", "preload", false},
        {"differential", "powerStiffness", "%s", "powerStiffness", false},
        {"differential", "coastStiffness", "%s", "coastStiffness", false},
        {"differential", "clutchPreload", "%s", "clutchPreload", false},
        {"differential", "clutchPackFriction", "%s", "clutchPackFriction", false},
        {"differential", "powerAngle", "%s", "powerAngle", false},
        {"differential", "coastAngle", "%s", "coastAngle", false},
        {"differential", "powerRatio", "%s", "powerRatio", false},
        {"differential", "coastRatio", "%s", "coastRatio", false},
        {"centerDifferential", "gearRatio", "%s", "gearRatio", true},
        {"interAxleDifferential", "powerStiffness", "%s", "powerStiffness", false},
        {"torqueSplitter", "preload", "%s", "preload", false},
        {"torqueSplitter", "stiffness", "%s", "stiffness", false},
        {"tireFriction", "adherent", "[%s, 1.0]", "adherent[0]", false},
        {"tireFriction", "peak", "[1.5, %s]", "peak[1]", false},
        {"tireFriction", "limit", "{\"x\": %s, \"y\": 0.8}", "limit.x", false},
        {"tireFriction", "a", "%s", "a", true},
        {"tireFriction", "b", "%s", "b", true},
        {"tireFriction", "c", "%s", "c", true},
        {"tireFriction", "d", "%s", "d", true},
        {"tireFriction", "A", "%s", "A", false},
        {"tireFriction", "B", "%s", "B", false},
        {"tireFriction", "C", "%s", "C", false},
        {"tireFriction", "D", "%s", "D", false},
        {"tireFriction", "E", "%s", "E", true},
        {"brakes", "maxBrakeTorque", "%s", "maxBrakeTorque", false},
        {"brakes", "brakeBias", "%s", "brakeBias", false},
        {"brakes", "handbrakeTorque", "%s", "handbrakeTorque", false},
        {"brakes", "handbrakeAxle", "%s", "handbrakeAxle", false},
        {"steering", "maxSteerAngle", "%s", "maxSteerAngle", false},
        {"steering", "toeAngle", "%s", "toeAngle", true},
    };
    // 3e38 fits a float but no part; 1e9 and -1e9 are far past any; 1e38 is what a NaN or an
    // infinity becomes at best when written out as a number (JSON has neither).
    const char* hostile[] = {"3e38", "1e38", "1e9", "-1e9", "-3e38", "-1"};
    for (const Field& f : fields) {
        for (const char* number : hostile) {
            if (std::string(number) == "-1" && f.negativeOk) continue;
            char value[96];
            std::snprintf(value, sizeof value, f.format, number);
            const std::string text = std::string("{\"") + f.section + "\": {\"" + f.name + "\": " + value + "}}";
            VehicleSettings settings;
            try {
                SettingsReader::ReadVehicle(nlohmann::json::parse(text), settings);
                ADD_FAILURE() << text << " was accepted";
            } catch (const SettingsError& e) {
                EXPECT_NE(std::string(e.what()).find("field '" + std::string(f.named) + "'"), std::string::npos)
                    << text << ": " << e.what();
            }
        }
    }
}

// A number too large for a double (1e999: what a NaN written as a number may look like) is
// refused as a settings file error, not thrown past the caller.
TEST(SettingsReader, NumberTooLargeForADoubleIsAFileError) {
    const auto path = std::filesystem::temp_directory_path() / "rb-settings-huge.json";
    std::ofstream(path) << R"({"maxRpm": 1e999})";
    try {
        SettingsReader::LoadFile(path.string());
        ADD_FAILURE() << "1e999 was read";
    } catch (const SettingsError& e) {
        EXPECT_NE(std::string(e.what()).find("is not valid JSON"), std::string::npos) << e.what();
    }
    std::filesystem::remove(path);
}

// The game's own car files read as they stand: the ranges leave room for every real car.
TEST(SettingsReader, TheCarsOwnFilesAreInRange) {
    int cars = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(RB_SOURCE_DIR) / "content/Cars")) {
        if (entry.path().string().find(".car.json") == std::string::npos) continue;
        SCOPED_TRACE(entry.path().filename().string());
        const nlohmann::json car = SettingsReader::LoadFile(entry.path().string());
        VehicleSettings settings;
        EXPECT_NO_THROW(SettingsReader::ReadVehicle(car.at("vehicle"), settings));
        ++cars;
    }
    EXPECT_EQ(cars, 5);
}

}  // namespace
}  // namespace vehicle
