#pragma once
// SettingsReader: fills the simulation's settings objects from JSON objects that use the field
// names of the settings classes. Absent fields keep their defaults; an unknown field, or a field
// of the wrong type, is an error that names it.

#include "vehicle/sim/KzCEngine.h"
#include "vehicle/sim/KzTireFriction.h"

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

namespace vehicle::dyno {

/// A settings file that cannot be used; the message says why and names the file or field.
class SettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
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

    /// Tire type by name; false when the name is unknown.
    static bool TireTypeFromName(const std::string& name, KzTireFriction::Type& type);
    static const char* TireTypeName(KzTireFriction::Type type);
    static const char* IdleControlName(KzCEngine::IdleControlType type);
};

}  // namespace vehicle::dyno
