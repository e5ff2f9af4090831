/*
 * Turns JSON settings files into the simulation's engine and tire settings. LoadFile parses the
 * text, then ReadEngine or ReadTire builds a table from field name to setter, and Apply runs the
 * setter for each key found in the object. The setters check type and range and write straight
 * into the caller's object. Problems found by these checks are thrown as SettingsError, and fields
 * set before the throw keep their new values. The finishing step on the target runs only after all
 * fields have been read.
 */
#include "SettingsReader.h"

#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <map>

namespace vehicle::dyno {

namespace {

using json = nlohmann::json;
using Field = std::function<void(const json&, const std::string&)>;

std::string TypeName(const json& v)
{
    return v.type_name();
}

// Integers are accepted as well as decimals. The value is checked as a double before it is
// narrowed, because converting a double beyond float's range is undefined: 1e39 is refused, as
// float ends near 3.4e38.
void ReadFloat(const json& v, const std::string& name, float& out)
{
    if (!v.is_number())
        throw SettingsError("field '" + name + "': expected a number, got " + TypeName(v));
    const double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
        throw SettingsError("field '" + name + "': the number is too large for a setting");
    out = static_cast<float>(d);
}

// Takes only JSON true or false; 0, 1 and "true" are errors.
void ReadBool(const json& v, const std::string& name, bool& out)
{
    if (!v.is_boolean())
        throw SettingsError("field '" + name + "': expected true or false, got " + TypeName(v));
    out = v.get<bool>();
}

void ReadPoint(const json& v, const std::string& name, engine::Vector2& out)
{
    // The element types are tested here, so a wrong type reports the whole field with both
    // accepted forms. ReadFloat can then fail only on range, and names the element: [1e39, 1] for
    // peak reports peak[0].
    if (v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number()) {
        ReadFloat(v[0], name + "[0]", out.x);
        ReadFloat(v[1], name + "[1]", out.y);
        return;
    }
    // The size test refuses extra keys beside x and y. contains must come before v["x"], since
    // looking up a missing key on a const json object is undefined.
    if (v.is_object() && v.size() == 2 && v.contains("x") && v.contains("y") && v["x"].is_number() &&
        v["y"].is_number()) {
        ReadFloat(v["x"], name + ".x", out.x);
        ReadFloat(v["y"], name + ".y", out.y);
        return;
    }
    throw SettingsError("field '" + name + "': expected [slip, coefficient] or {\"x\": slip, \"y\": coefficient}, got " +
                        TypeName(v));
}

// Loops over the object's keys rather than the table, so a field that is absent is never touched.
// Names match by exact case, which the tire table needs to tell "a" from "A". The what text only
// serves the error messages.
void Apply(const json& object, const std::map<std::string, Field>& fields, const char* what)
{
    if (!object.is_object())
        throw SettingsError(std::string(what) + " settings must be a JSON object, got " + TypeName(object));
    for (auto it = object.begin(); it != object.end(); ++it) {
        const auto field = fields.find(it.key());
        if (field == fields.end())
            throw SettingsError("unknown field '" + it.key() + "' in the " + what + " settings");
        field->second(it.value(), it.key());
    }
}

}  // namespace

json SettingsReader::LoadFile(const std::string& path)
{
    constexpr std::streamsize kMaxBytes = 1 << 20;  // a settings file is a few hundred bytes
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw SettingsError("cannot open settings file '" + path + "'");
    // One byte more than the limit is requested, so an oversized file shows without asking for its
    // size: exactly 1048576 bytes passes, while a longer file gives a count of 1048577.
    std::string text(static_cast<size_t>(kMaxBytes) + 1, '\0');
    in.read(text.data(), kMaxBytes + 1);
    if (in.gcount() > kMaxBytes)
        throw SettingsError("settings file '" + path + "' is larger than 1 MiB");
    // A short read sets the stream's fail state, yet gcount still holds the bytes received. An
    // empty file becomes empty text, which the parser rejects and the catch below reports as a
    // SettingsError.
    text.resize(static_cast<size_t>(in.gcount()));
    try {
        return json::parse(text);
    } catch (const json::parse_error& e) {
        throw SettingsError("settings file '" + path + "' is not valid JSON: " + e.what());
    }
}

const char* SettingsReader::IdleControlName(KzCEngine::IdleControlType type)
{
    return type == KzCEngine::IdleControlType::Passive ? "Passive" : "Active";
}

void SettingsReader::ReadEngine(const json& object, KzCEngine::Settings& s)
{
    // The returned setter refers to the setting itself, not to the helper's parameter, so it stays
    // valid after the helper returns. The table must not outlive s.
    auto f = [](float& out) { return [&out](const json& v, const std::string& n) { ReadFloat(v, n, out); }; };
    auto b = [](bool& out) { return [&out](const json& v, const std::string& n) { ReadBool(v, n, out); }; };
    const std::map<std::string, Field> fields = {
        {"idleRpm", f(s.idleRpm)},
        {"peakRpm", f(s.peakRpm)},
        {"maxRpm", f(s.maxRpm)},
        {"idleRpmTorque", f(s.idleRpmTorque)},
        {"peakRpmTorque", f(s.peakRpmTorque)},
        {"idleRpmCurveBias", f(s.idleRpmCurveBias)},
        {"peakRpmCurveBias", f(s.peakRpmCurveBias)},
        {"inertia", f(s.inertia)},
        {"frictionTorque", f(s.frictionTorque)},
        {"rotationalFriction", f(s.rotationalFriction)},
        {"viscousFriction", f(s.viscousFriction)},
        {"rpmLimiter", b(s.rpmLimiter)},
        {"rpmLimiterMax", f(s.rpmLimiterMax)},
        {"rpmLimiterCutoffTime", f(s.rpmLimiterCutoffTime)},
        {"idleControl",
         [&s](const json& v, const std::string& n) {
             // Comparing a json value with a literal is simply false for other types, so a number
             // or null reaches the error branch without a separate type check.
             if (v == "Passive")
                 s.idleControl = KzCEngine::IdleControlType::Passive;
             else if (v == "Active")
                 s.idleControl = KzCEngine::IdleControlType::Active;
             else
                 throw SettingsError("field '" + n + "': expected \"Passive\" or \"Active\", got " +
                                     (v.is_string() ? "\"" + v.get<std::string>() + "\"" : TypeName(v)));
         }},
        {"canStall", b(s.canStall)},
        {"stallBias", f(s.stallBias)},
        {"stalledFrictionTorque", f(s.stalledFrictionTorque)},
        {"starterMotorBias", f(s.starterMotorBias)},
    };
    Apply(object, fields, "engine");
    // Runs once, after the whole object is read, so its clamps see the final values whatever order
    // the keys came in. A bad field throws before this point.
    s.OnAfterDeserialize();
}

// An unknown name leaves type unchanged. The names must stay in step with TireTypeName, which maps
// the other way.
bool SettingsReader::TireTypeFromName(const std::string& name, KzTireFriction::Type& type)
{
    static const std::map<std::string, KzTireFriction::Type> names = {
        {"Constant", KzTireFriction::Type::Constant}, {"Lineal", KzTireFriction::Type::Lineal},
        {"Smooth", KzTireFriction::Type::Smooth},     {"Parametric", KzTireFriction::Type::Parametric},
        {"Pacejka", KzTireFriction::Type::Pacejka},
    };
    const auto it = names.find(name);
    if (it == names.end())
        return false;
    type = it->second;
    return true;
}

const char* SettingsReader::TireTypeName(KzTireFriction::Type type)
{
    switch (type) {
    case KzTireFriction::Type::Constant: return "Constant";
    case KzTireFriction::Type::Lineal: return "Lineal";
    case KzTireFriction::Type::Smooth: return "Smooth";
    case KzTireFriction::Type::Parametric: return "Parametric";
    case KzTireFriction::Type::Pacejka: return "Pacejka";
    }
    // Reached only by a value outside the listed enumerators. Without a default label, compilers
    // can warn when a new type is not handled above.
    return "?";
}

void SettingsReader::ReadTire(const json& object, KzTireFriction& tire)
{
    KzTireFriction::Settings& s = tire.settings;
    auto f = [](float& out) { return [&out](const json& v, const std::string& n) { ReadFloat(v, n, out); }; };
    auto p = [](engine::Vector2& out) {
        return [&out](const json& v, const std::string& n) { ReadPoint(v, n, out); };
    };
    const std::map<std::string, Field> fields = {
        {"type",
         [&tire](const json& v, const std::string& n) {
             // is_string must be tested first: get<std::string> on another type throws nlohmann's
             // own exception, which callers catching SettingsError would miss.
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
    // The rebuild waits for the complete object because keys arrive one at a time: nlohmann sorts
    // them, so "peak" is set before "type".
    tire.SetupFrictionCurves();
}

}  // namespace vehicle::dyno
