#pragma once
// SettingsReader: fills the simulation's settings objects from JSON objects that use the field
// names of the settings classes. Absent fields keep their defaults; an unknown field, a field of
// the wrong type or a number outside its field's range (what a road car's part can be, with room
// to spare; not finite is never in range) is an error that names it. The dyno reads engine and tire files with it, the
// game and the dyno read a car's whole "vehicle" section (VehicleSettings) with it.

#include "vehicle/sim/KzBrakes.h"
#include "vehicle/sim/KzCDifferential.h"
#include "vehicle/sim/KzCEngine.h"
#include "vehicle/sim/KzCGearbox.h"
#include "vehicle/sim/KzCTorqueSplitter.h"
#include "vehicle/sim/KzSteering.h"
#include "vehicle/sim/KzTireFriction.h"
#include "vehicle/sim/KzTransmission.h"

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

namespace vehicle {

/// A settings file that cannot be used; the message says why and names the file or field.
class SettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Every settings section of a standard car, as a car file's "vehicle" object holds them:
///   { "engine": {…}, "clutch": {…}, "gearbox": {…}, "transmission": {…}, "differential": {…},
///     "centerDifferential": {…}, "torqueSplitter": {…}, "tireFriction": {…}, "brakes": {…},
///     "steering": {…} }
/// Absent sections keep the defaults of a new KzVehicleController (center differential locked 1:1,
/// splitter stiffness 0.5).
struct VehicleSettings {
    VehicleSettings();
    KzCEngine::Settings engine;
    KzCEngine::ClutchSettings clutch;
    KzCGearbox::Settings gearbox;
    KzTransmission::Settings transmission;
    KzCDifferential::Settings differential;
    KzCDifferential::Settings centerDifferential;
    KzCDifferential::Settings interAxleDifferential;
    KzCTorqueSplitter::Settings torqueSplitter;
    KzTireFriction tireFriction;
    KzBrakes::Settings brakes;
    KzSteering::Settings steering;
};

class SettingsReader {
public:
    /// Reads and parses a JSON file.
    static nlohmann::json LoadFile(const std::string& path);
    /// Engine settings fields (idleRpm, peakRpm, ..., idleControl as "Passive" or "Active"), then
    /// the loaded-settings clamps.
    static void ReadEngine(const nlohmann::json& object, KzCEngine::Settings& settings);
    /// Tire friction: optional "type" ("Constant", "Lineal", "Smooth", "Parametric", "Pacejka")
    /// and the curve settings (adherent, peak and limit as [slip, coefficient] or {"x", "y"};
    /// a, b, c, d; A, B, C, D, E); then the curve is rebuilt.
    static void ReadTire(const nlohmann::json& object, KzTireFriction& tire);

    static void ReadClutch(const nlohmann::json& object, KzCEngine::ClutchSettings& settings);
    /// Gearbox: type ("Manual", "Automatic"), forwardGearRatios and reverseGearRatios (arrays of
    /// numbers, forward ones > 0, reverse ones < 0, at least one forward gear) and the shift fields.
    static void ReadGearbox(const nlohmann::json& object, KzCGearbox::Settings& settings);
    /// Layout: drivenAxles ("None", "SingleAxle", "TwoAxles" …), the driven axle indices and
    /// twoDrivenAxlesConfig ("CenterDifferential", "TorqueSplitter", "LinkedSides").
    static void ReadTransmission(const nlohmann::json& object, KzTransmission::Settings& settings);
    /// Differential: type ("Open", "Locked", "Viscous", "ClutchPack", "TorqueBias"), gearRatio ≠ 0 …
    static void ReadDifferential(const nlohmann::json& object, KzCDifferential::Settings& settings);
    static void ReadTorqueSplitter(const nlohmann::json& object, KzCTorqueSplitter::Settings& settings);
    static void ReadBrakes(const nlohmann::json& object, KzBrakes::Settings& settings);
    /// Steering: maxSteerAngle, toeAngle, ackerman (the reference points are scene objects).
    static void ReadSteering(const nlohmann::json& object, KzSteering::Settings& settings);
    /// A car file's "vehicle" object (see VehicleSettings).
    static void ReadVehicle(const nlohmann::json& object, VehicleSettings& settings);

    /// Tire type by name; false when the name is unknown.
    static bool TireTypeFromName(const std::string& name, KzTireFriction::Type& type);
    static const char* TireTypeName(KzTireFriction::Type type);
    static const char* IdleControlName(KzCEngine::IdleControlType type);
};

}  // namespace vehicle
