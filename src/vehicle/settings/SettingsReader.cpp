#include "vehicle/settings/SettingsReader.h"

#include <cstdio>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vehicle {

namespace {

using json = nlohmann::json;
using Field = std::function<void(const json&, const std::string&)>;

std::string TypeName(const json& v) { return v.type_name(); }

void ReadFloat(const json& v, const std::string& name, float& out) {
    if (!v.is_number()) throw SettingsError("field '" + name + "': expected a number, got " + TypeName(v));
    const double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
        throw SettingsError("field '" + name + "': the number is too large for a setting");
    out = static_cast<float>(d);
}

// A number within [low, high]; the error names the field and the range.
void ReadFloatIn(const json& v, const std::string& name, float low, float high, float& out) {
    float value = 0.0f;
    ReadFloat(v, name, value);
    if (!(value >= low && value <= high)) {
        char text[128];
        std::snprintf(text, sizeof text, "%g is out of range (%g to %g)", static_cast<double>(value),
                      static_cast<double>(low), static_cast<double>(high));
        throw SettingsError("field '" + name + "': " + text);
    }
    out = value;
}

void ReadBool(const json& v, const std::string& name, bool& out) {
    if (!v.is_boolean()) throw SettingsError("field '" + name + "': expected true or false, got " + TypeName(v));
    out = v.get<bool>();
}

void ReadPoint(const json& v, const std::string& name, engine::Vector2& out) {
    if (v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number()) {
        ReadFloat(v[0], name + "[0]", out.x);
        ReadFloat(v[1], name + "[1]", out.y);
        return;
    }
    if (v.is_object() && v.size() == 2 && v.contains("x") && v.contains("y") && v["x"].is_number() &&
        v["y"].is_number()) {
        ReadFloat(v["x"], name + ".x", out.x);
        ReadFloat(v["y"], name + ".y", out.y);
        return;
    }
    throw SettingsError("field '" + name +
                        "': expected [slip, coefficient] or {\"x\": slip, \"y\": coefficient}, got " + TypeName(v));
}

void Apply(const json& object, const std::map<std::string, Field>& fields, const char* what) {
    if (!object.is_object())
        throw SettingsError(std::string(what) + " settings must be a JSON object, got " + TypeName(object));
    for (auto it = object.begin(); it != object.end(); ++it) {
        const auto field = fields.find(it.key());
        if (field == fields.end()) throw SettingsError("unknown field '" + it.key() + "' in the " + what + " settings");
        field->second(it.value(), it.key());
    }
}

void ReadInt(const json& v, const std::string& name, int32_t& out, int32_t lo, int32_t hi) {
    if (!v.is_number_integer())
        throw SettingsError("field '" + name + "': expected a whole number, got " + TypeName(v));
    const auto i = v.get<int64_t>();
    if (i < lo || i > hi)
        throw SettingsError("field '" + name + "': " + std::to_string(i) + " is outside " + std::to_string(lo) + ".." +
                            std::to_string(hi));
    out = static_cast<int32_t>(i);
}

// An enumeration field given by the names of its values.
template <typename E>
Field EnumField(E& out, std::vector<std::pair<const char*, E>> names) {
    return [&out, names = std::move(names)](const json& v, const std::string& n) {
        std::string list;
        for (const auto& [name, value] : names) {
            if (v.is_string() && v.get<std::string>() == name) {
                out = value;
                return;
            }
            list += list.empty() ? "" : ", ";
            list += std::string("\"") + name + "\"";
        }
        throw SettingsError("field '" + n + "': expected one of " + list + ", got " +
                            (v.is_string() ? "\"" + v.get<std::string>() + "\"" : TypeName(v)));
    };
}

Field Floats(float& out) {
    return [&out](const json& v, const std::string& n) { ReadFloat(v, n, out); };
}
Field Bools(bool& out) {
    return [&out](const json& v, const std::string& n) { ReadBool(v, n, out); };
}

// A list of gear ratios, each of the given sign.
Field Ratios(std::vector<float>& out, float sign, bool allowEmpty) {
    return [&out, sign, allowEmpty](const json& v, const std::string& n) {
        if (!v.is_array() || (!allowEmpty && v.empty()) || v.size() > 16)
            throw SettingsError("field '" + n + "': expected a list of 1 to 16 gear ratios");
        std::vector<float> ratios;
        for (size_t i = 0; i < v.size(); ++i) {
            float r = 0.0f;
            ReadFloat(v[i], n + "[" + std::to_string(i) + "]", r);
            if (r * sign <= 0.0f)
                throw SettingsError(
                    "field '" + n + "[" + std::to_string(i) + "]': a " +
                    (sign > 0 ? "forward gear ratio must be above 0" : "reverse gear ratio must be below 0"));
            ratios.push_back(r);
        }
        out = std::move(ratios);
    };
}

}  // namespace

VehicleSettings::VehicleSettings() {
    KzTransmission::SetVehicleDefaults(centerDifferential, interAxleDifferential, torqueSplitter);
}

json SettingsReader::LoadFile(const std::string& path) {
    constexpr std::streamsize kMaxBytes = 1 << 20;  // a settings file is a few hundred bytes
    std::ifstream in(path, std::ios::binary);
    if (!in) throw SettingsError("cannot open settings file '" + path + "'");
    std::string text(static_cast<size_t>(kMaxBytes) + 1, '\0');
    in.read(text.data(), kMaxBytes + 1);
    if (in.gcount() > kMaxBytes) throw SettingsError("settings file '" + path + "' is larger than 1 MiB");
    text.resize(static_cast<size_t>(in.gcount()));
    try {
        return json::parse(text);
    } catch (const json::parse_error& e) {
        throw SettingsError("settings file '" + path + "' is not valid JSON: " + e.what());
    }
}

const char* SettingsReader::IdleControlName(KzCEngine::IdleControlType type) {
    return type == KzCEngine::IdleControlType::Passive ? "Passive" : "Active";
}

void SettingsReader::ReadEngine(const json& object, KzCEngine::Settings& s) {
    // Every number within what an engine can be: beyond these the curve and the dyno's sweeps
    // stop making sense (rpm steps lost in float precision, torque products overflowing).
    auto f = [](float& out, float low, float high) {
        return [&out, low, high](const json& v, const std::string& n) { ReadFloatIn(v, n, low, high, out); };
    };
    auto b = [](bool& out) { return [&out](const json& v, const std::string& n) { ReadBool(v, n, out); }; };
    constexpr float kRpm = 30000.0f, kTorque = 100000.0f, kBias = 100.0f;
    const std::map<std::string, Field> fields = {
        {"idleRpm", f(s.idleRpm, 0.0f, kRpm)},
        {"peakRpm", f(s.peakRpm, 0.0f, kRpm)},
        {"maxRpm", f(s.maxRpm, 0.0f, kRpm)},
        {"idleRpmTorque", f(s.idleRpmTorque, 0.0f, kTorque)},
        {"peakRpmTorque", f(s.peakRpmTorque, 0.0f, kTorque)},
        {"idleRpmCurveBias", f(s.idleRpmCurveBias, -kBias, kBias)},
        {"peakRpmCurveBias", f(s.peakRpmCurveBias, -kBias, kBias)},
        {"inertia", f(s.inertia, 0.0f, 1000.0f)},
        {"frictionTorque", f(s.frictionTorque, 0.0f, kTorque)},
        {"rotationalFriction", f(s.rotationalFriction, 0.0f, 1000.0f)},
        {"viscousFriction", f(s.viscousFriction, 0.0f, 100.0f)},
        {"rpmLimiter", b(s.rpmLimiter)},
        {"rpmLimiterMax", f(s.rpmLimiterMax, 0.0f, kRpm)},
        {"rpmLimiterCutoffTime", f(s.rpmLimiterCutoffTime, 0.0f, 60.0f)},
        {"idleControl",
         [&s](const json& v, const std::string& n) {
             if (v == "Passive")
                 s.idleControl = KzCEngine::IdleControlType::Passive;
             else if (v == "Active")
                 s.idleControl = KzCEngine::IdleControlType::Active;
             else
                 throw SettingsError("field '" + n + "': expected \"Passive\" or \"Active\", got " +
                                     (v.is_string() ? "\"" + v.get<std::string>() + "\"" : TypeName(v)));
         }},
        {"canStall", b(s.canStall)},
        {"stallBias", f(s.stallBias, 0.0f, kBias)},
        {"stalledFrictionTorque", f(s.stalledFrictionTorque, 0.0f, kTorque)},
        {"starterMotorBias", f(s.starterMotorBias, -kBias, kBias)},
    };
    Apply(object, fields, "engine");
    s.OnAfterDeserialize();
}

bool SettingsReader::TireTypeFromName(const std::string& name, KzTireFriction::Type& type) {
    static const std::map<std::string, KzTireFriction::Type> names = {
        {"Constant", KzTireFriction::Type::Constant}, {"Lineal", KzTireFriction::Type::Lineal},
        {"Smooth", KzTireFriction::Type::Smooth},     {"Parametric", KzTireFriction::Type::Parametric},
        {"Pacejka", KzTireFriction::Type::Pacejka},
    };
    const auto it = names.find(name);
    if (it == names.end()) return false;
    type = it->second;
    return true;
}

const char* SettingsReader::TireTypeName(KzTireFriction::Type type) {
    switch (type) {
        case KzTireFriction::Type::Constant: return "Constant";
        case KzTireFriction::Type::Lineal: return "Lineal";
        case KzTireFriction::Type::Smooth: return "Smooth";
        case KzTireFriction::Type::Parametric: return "Parametric";
        case KzTireFriction::Type::Pacejka: return "Pacejka";
    }
    return "?";
}

void SettingsReader::ReadTire(const json& object, KzTireFriction& tire) {
    KzTireFriction::Settings& s = tire.settings;
    auto f = [](float& out) { return [&out](const json& v, const std::string& n) { ReadFloat(v, n, out); }; };
    auto p = [](engine::Vector2& out) { return [&out](const json& v, const std::string& n) { ReadPoint(v, n, out); }; };
    const std::map<std::string, Field> fields = {
        {"type",
         [&tire](const json& v, const std::string& n) {
             if (!v.is_string() || !TireTypeFromName(v.get<std::string>(), tire.type))
                 throw SettingsError("field '" + n +
                                     "': expected \"Constant\", \"Lineal\", \"Smooth\", \"Parametric\" or \"Pacejka\"");
         }},
        {"adherent", p(s.adherent)},
        {"peak", p(s.peak)},
        {"limit", p(s.limit)},
        {"a", f(s.a)},
        {"b", f(s.b)},
        {"c", f(s.c)},
        {"d", f(s.d)},
        {"A", f(s.A)},
        {"B", f(s.B)},
        {"C", f(s.C)},
        {"D", f(s.D)},
        {"E", f(s.E)},
    };
    Apply(object, fields, "tire");
    tire.SetupFrictionCurves();
}

void SettingsReader::ReadClutch(const json& object, KzCEngine::ClutchSettings& s) {
    using T = KzCEngine::ClutchType;
    Apply(object,
          {
              {"type", EnumField(s.type, {{"LockRatio", T::LockRatio},
                                          {"ClutchPack", T::ClutchPack},
                                          {"TorqueConverter", T::TorqueConverter}})},
              {"maxTorqueTransfer", Floats(s.maxTorqueTransfer)},
              {"lockRpm", Floats(s.lockRpm)},
              {"lockRatioBias", Floats(s.lockRatioBias)},
          },
          "clutch");
}

void SettingsReader::ReadGearbox(const json& object, KzCGearbox::Settings& s) {
    using T = KzCGearbox::Type;
    Apply(object,
          {
              {"type", EnumField(s.type, {{"Manual", T::Manual}, {"Automatic", T::Automatic}})},
              {"forwardGearRatios", Ratios(s.forwardGearRatios, 1.0f, false)},
              {"reverseGearRatios", Ratios(s.reverseGearRatios, -1.0f, true)},
              {"auto2ndGearMinSpeed", Floats(s.auto2ndGearMinSpeed)},
              {"parkRequiresStopAndBrakes", Bools(s.parkRequiresStopAndBrakes)},
              {"allowParkInManual", Bools(s.allowParkInManual)},
              {"manualShiftTime", Floats(s.manualShiftTime)},
              {"autoShift", Bools(s.autoShift)},
              {"autoShiftNeutralRpm", Floats(s.autoShiftNeutralRpm)},
              {"autoShiftFirstGearRpm", Floats(s.autoShiftFirstGearRpm)},
              {"autoShiftDownRevs", Floats(s.autoShiftDownRevs)},
              {"autoShiftUpRevs", Floats(s.autoShiftUpRevs)},
              {"autoShiftUpInterval", Floats(s.autoShiftUpInterval)},
              {"autoShiftDownInterval", Floats(s.autoShiftDownInterval)},
              {"automaticTransitionTime", Floats(s.automaticTransitionTime)},
              {"automaticShiftInterval", Floats(s.automaticShiftInterval)},
              {"automaticGearDownRevs", Floats(s.automaticGearDownRevs)},
              {"automaticGearUpRevs", Floats(s.automaticGearUpRevs)},
          },
          "gearbox");
    s.manualShiftTime = std::max(0.0f, s.manualShiftTime);
    s.automaticTransitionTime = std::max(0.01f, s.automaticTransitionTime);
}

void SettingsReader::ReadTransmission(const json& object, KzTransmission::Settings& s) {
    using D = KzTransmission::DrivenAxles;
    using C = KzTransmission::TwoAxlesConfig;
    auto axle = [](int32_t& out) { return [&out](const json& v, const std::string& n) { ReadInt(v, n, out, 0, 3); }; };
    Apply(object,
          {
              {"drivenAxles", EnumField(s.drivenAxles, {{"None", D::None},
                                                        {"SingleAxle", D::SingleAxle},
                                                        {"TwoAxles", D::TwoAxles},
                                                        {"ThreeAxles", D::ThreeAxles},
                                                        {"FourAxles", D::FourAxles}})},
              {"firstDrivenAxle", axle(s.firstDrivenAxle)},
              {"secondDrivenAxle", axle(s.secondDrivenAxle)},
              {"thirdDrivenAxle", axle(s.thirdDrivenAxle)},
              {"fourthDrivenAxle", axle(s.fourthDrivenAxle)},
              {"twoDrivenAxlesConfig", EnumField(s.twoDrivenAxlesConfig, {{"CenterDifferential", C::CenterDifferential},
                                                                          {"TorqueSplitter", C::TorqueSplitter},
                                                                          {"LinkedSides", C::LinkedSides}})},
          },
          "transmission");
}

void SettingsReader::ReadDifferential(const json& object, KzCDifferential::Settings& s) {
    using T = KzCDifferential::Type;
    Apply(object,
          {
              {"type", EnumField(s.type, {{"Open", T::Open},
                                          {"Locked", T::Locked},
                                          {"Viscous", T::Viscous},
                                          {"ClutchPack", T::ClutchPack},
                                          {"TorqueBias", T::TorqueBias}})},
              {"gearRatio", Floats(s.gearRatio)},
              {"preload", Floats(s.preload)},
              {"powerStiffness", Floats(s.powerStiffness)},
              {"coastStiffness", Floats(s.coastStiffness)},
              {"clutchPreload", Floats(s.clutchPreload)},
              {"clutchPackFriction", Floats(s.clutchPackFriction)},
              {"powerAngle", Floats(s.powerAngle)},
              {"coastAngle", Floats(s.coastAngle)},
              {"powerRatio", Floats(s.powerRatio)},
              {"coastRatio", Floats(s.coastRatio)},
          },
          "differential");
    if (s.gearRatio == 0.0f) throw SettingsError("field 'gearRatio': a differential's gear ratio must not be 0");
}

void SettingsReader::ReadTorqueSplitter(const json& object, KzCTorqueSplitter::Settings& s) {
    Apply(object, {{"preload", Floats(s.preload)}, {"stiffness", Floats(s.stiffness)}}, "torque splitter");
}

void SettingsReader::ReadBrakes(const json& object, KzBrakes::Settings& s) {
    Apply(object,
          {
              {"maxBrakeTorque", Floats(s.maxBrakeTorque)},
              {"brakeBias", Floats(s.brakeBias)},
              {"handbrakeTorque", Floats(s.handbrakeTorque)},
              {"handbrakeAxle", Floats(s.handbrakeAxle)},
          },
          "brakes");
}

void SettingsReader::ReadSteering(const json& object, KzSteering::Settings& s) {
    Apply(
        object,
        {{"maxSteerAngle", Floats(s.maxSteerAngle)}, {"toeAngle", Floats(s.toeAngle)}, {"ackerman", Bools(s.ackerman)}},
        "steering");
}

void SettingsReader::ReadVehicle(const json& object, VehicleSettings& v) {
    auto section = [](auto read, auto& out) {
        return [read, &out](const json& j, const std::string&) { read(j, out); };
    };
    Apply(object,
          {
              {"engine", section(&SettingsReader::ReadEngine, v.engine)},
              {"clutch", section(&SettingsReader::ReadClutch, v.clutch)},
              {"gearbox", section(&SettingsReader::ReadGearbox, v.gearbox)},
              {"transmission", section(&SettingsReader::ReadTransmission, v.transmission)},
              {"differential", section(&SettingsReader::ReadDifferential, v.differential)},
              {"centerDifferential", section(&SettingsReader::ReadDifferential, v.centerDifferential)},
              {"interAxleDifferential", section(&SettingsReader::ReadDifferential, v.interAxleDifferential)},
              {"torqueSplitter", section(&SettingsReader::ReadTorqueSplitter, v.torqueSplitter)},
              {"tireFriction", section(&SettingsReader::ReadTire, v.tireFriction)},
              {"brakes", section(&SettingsReader::ReadBrakes, v.brakes)},
              {"steering", section(&SettingsReader::ReadSteering, v.steering)},
          },
          "vehicle");
}

}  // namespace vehicle
