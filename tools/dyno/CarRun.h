#pragma once
// CarRun: a car file on the dyno's rolling road — the car's own engine, clutch, gearbox,
// transmission and tyres, on a point mass of the car's weight with its air drag, driven flat out
// from a standstill on level ground the way the game's standard vehicle drives its blocks. It
// reports the engine's figures, 0–100 km/h, the quarter mile, the top speed and the gears used.
//
// A point mass has no weight transfer, suspension or steering, so the times are the drivetrain's
// and the tyres' share of the car; the game's proving ground measures the whole car.

#include "vehicle/settings/SettingsReader.h"

#include <nlohmann/json.hpp>

#include <ostream>
#include <string>
#include <vector>

namespace vehicle::dyno {

struct CarFigures {
    std::string name;
    float mass = 0.0f;  ///< kg
    float peakPowerKw = 0.0f;
    float peakPowerRpm = 0.0f;
    float peakTorque = 0.0f;  ///< N·m
    float peakTorqueRpm = 0.0f;
    float zeroTo100 = -1.0f;    ///< s, −1 when not reached in the run
    float quarterMile = -1.0f;  ///< s over 402 m
    float topSpeedKmh = 0.0f;   ///< highest speed of the run
    int topGear = 0;
    std::vector<float> speedEverySecond;  ///< km/h at 1 s, 2 s, …
};

class CarRun {
public:
    /// Reads a car file (the game's content/Cars/Car<c>.car.json): its "vehicle" section plus
    /// "name", "mass", "wheels" (radius, mass, frontZ, rearZ), "centerOfMass" and "aero".
    /// Throws SettingsError naming the field that is wrong.
    explicit CarRun(const nlohmann::json& carFile);
    /// Runs `seconds` of full throttle (physics step 0.02 s).
    CarFigures Run(float seconds = 60.0f) const;

    static void PrintText(const CarFigures& f, std::ostream& out);
    static nlohmann::json ToJson(const CarFigures& f);

private:
    std::string m_name;
    VehicleSettings m_vehicle;
    float m_mass = 1500.0f;
    float m_wheelRadius = 0.4f;
    float m_wheelMass = 25.0f;
    float m_frontShare = 0.5f;
    float m_drag = 0.45f;
};

}  // namespace vehicle::dyno
