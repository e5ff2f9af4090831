/*
 * Turns JSON text into checked settings values. A section reader builds a table from field name to
 * a closure that refers to the destination member, and Apply walks the JSON object and calls the
 * closure for the key it meets. Values go straight into the caller's object as they are read, so
 * an error part way leaves the earlier fields changed; a caller that needs all or nothing should
 * read into a copy. ReadVehicle uses the same scheme one level up, with whole section readers as
 * the closures. Engine, tire, gearbox and differential do more work after Apply, once their fields
 * are in.
 */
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

// Integers and fractions both come out as "number", so ReadInt given 1.5 reports "expected a whole
// number, got number".
std::string TypeName(const json& v) { return v.type_name(); }

// Reads through double so that the size can be checked before narrowing: 1e39 is a valid double
// but lies above the largest float (about 3.4e38), and converting it would be undefined behaviour.
// On an error `out` keeps its value.
void ReadFloat(const json& v, const std::string& name, float& out) {
    if (!v.is_number()) throw SettingsError("field '" + name + "': expected a number, got " + TypeName(v));
    const double d = v.get<double>();
    // Parsed text cannot hold NaN or infinity, but a json value built in code can, so both are
    // refused here.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
        throw SettingsError("field '" + name + "': the number is too large for a setting");
    out = static_cast<float>(d);
}

// A number within [low, high]; the error names the field and the range.
void ReadFloatIn(const json& v, const std::string& name, float low, float high, float& out) {
    // Read into a local first, so `out` changes only once the range check has passed.
    float value = 0.0f;
    ReadFloat(v, name, value);
    // Both ends are allowed. The test runs after rounding to float, so 0.01 in a file equals a
    // bound of 0.01f. In this negated form a NaN would fail too.
    if (!(value >= low && value <= high)) {
        char text[128];
        std::snprintf(text, sizeof text, "%g is out of range (%g to %g)", static_cast<double>(value),
                      static_cast<double>(low), static_cast<double>(high));
        throw SettingsError("field '" + name + "': " + text);
    }
    out = value;
}

// Strict on type: 0, 1 and "true" in quotes are refused rather than converted.
void ReadBool(const json& v, const std::string& name, bool& out) {
    if (!v.is_boolean()) throw SettingsError("field '" + name + "': expected true or false, got " + TypeName(v));
    out = v.get<bool>();
}

// A curve point [slip, coefficient] or {"x": slip, "y": coefficient}, each within its range.
void ReadPoint(const json& v, const std::string& name, engine::Vector2& out) {
    constexpr float kSlip = 100.0f;        // m/s of sliding: far beyond any tyre's limit point
    constexpr float kCoefficient = 10.0f;  // friction coefficient: a racing slick is below 2
    // Both items must be numbers for this form to match; otherwise the error at the end describes
    // the whole point instead of one coordinate.
    if (v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number()) {
        // x is stored before y is checked: [3, 12] sets out.x to 3 and then throws for item [1],
        // because 12 is above 10.
        ReadFloatIn(v[0], name + "[0]", 0.0f, kSlip, out.x);
        ReadFloatIn(v[1], name + "[1]", 0.0f, kCoefficient, out.y);
        return;
    }
    // Two members of which both names are present leaves no room for a third, so an extra key is
    // refused. The contains() tests must come before v["x"]: on a const json, operator[] requires
    // the key to exist.
    if (v.is_object() && v.size() == 2 && v.contains("x") && v.contains("y") && v["x"].is_number() &&
        v["y"].is_number()) {
        ReadFloatIn(v["x"], name + ".x", 0.0f, kSlip, out.x);
        ReadFloatIn(v["y"], name + ".y", 0.0f, kCoefficient, out.y);
        return;
    }
    throw SettingsError("field '" + name +
                        "': expected [slip, coefficient] or {\"x\": slip, \"y\": coefficient}, got " + TypeName(v));
}

// Shared driver of the section readers; `what` only names the section in messages. Keys are
// matched exactly, including case. An empty object is valid and changes nothing.
void Apply(const json& object, const std::map<std::string, Field>& fields, const char* what) {
    // Checked before the loop because it.key() works only on an object's iterators.
    if (!object.is_object())
        throw SettingsError(std::string(what) + " settings must be a JSON object, got " + TypeName(object));
    // nlohmann::json keeps its members sorted by key, so fields arrive in that order and not in
    // the order of the file or the table. No closure may therefore depend on another field having
    // been read; such checks belong after Apply.
    for (auto it = object.begin(); it != object.end(); ++it) {
        const auto field = fields.find(it.key());
        if (field == fields.end()) throw SettingsError("unknown field '" + it.key() + "' in the " + what + " settings");
        field->second(it.value(), it.key());
    }
}

// lo and hi are both allowed. A number written as 2.0 is stored as floating point and refused,
// even though its value is whole.
void ReadInt(const json& v, const std::string& name, int32_t& out, int32_t lo, int32_t hi) {
    if (!v.is_number_integer())
        throw SettingsError("field '" + name + "': expected a whole number, got " + TypeName(v));
    // Taken as 64 bits so that the range is tested before narrowing: 4294967297 is refused here,
    // where a direct cast to 32 bits could turn it into 1.
    const auto i = v.get<int64_t>();
    if (i < lo || i > hi)
        throw SettingsError("field '" + name + "': " + std::to_string(i) + " is outside " + std::to_string(lo) + ".." +
                            std::to_string(hi));
    out = static_cast<int32_t>(i);
}

// An enumeration field given by the names of its values.
template <typename E>
Field EnumField(E& out, std::vector<std::pair<const char*, E>> names) {
    // The closure owns the list of names but only refers to `out`, so the settings object must
    // outlive the Field. The name pointers are copied as they are, which suits string literals.
    return [&out, names = std::move(names)](const json& v, const std::string& n) {
        std::string list;
        for (const auto& [name, value] : names) {
            // std::string's == compares the text, not the pointers. The list for the error grows
            // alongside the search and is used only without a match: "Auto" for a gearbox type
            // gives expected one of "Manual", "Automatic", got "Auto".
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

// A number within [low, high] (see ReadFloatIn).
Field In(float& out, float low, float high) {
    // The bounds are captured by value because these parameters end with the call; `out` is a
    // reference to the caller's member and stays valid as long as that object does.
    return [&out, low, high](const json& v, const std::string& n) { ReadFloatIn(v, n, low, high, out); };
}
Field Bools(bool& out) {
    return [&out](const json& v, const std::string& n) { ReadBool(v, n, out); };
}

// Bounds shared by the readers: what a road car's parts can be, with room to spare. Beyond them a
// setting stops meaning anything (speeds lost in float precision, torque products overflowing)
// and the dyno's sweeps over them would never end or print NaN.
constexpr float kRpm = 30000.0f;      // engine and shaft speeds (rpm)
constexpr float kTorque = 100000.0f;  // torques (N·m)
constexpr float kSeconds = 60.0f;     // shift times and intervals (s)
constexpr float kMinRatio = 0.01f;    // smallest gear or final-drive ratio (magnitude)
constexpr float kMaxRatio = 100.0f;   // largest one

// A list of gear ratios, each of the given sign and of a magnitude kMinRatio..kMaxRatio.
Field Ratios(std::vector<float>& out, float sign, bool allowEmpty) {
    return [&out, sign, allowEmpty](const json& v, const std::string& n) {
        // is_array() comes first because size() and empty() also answer for other types: a plain
        // number has size 1.
        if (!v.is_array() || (!allowEmpty && v.empty()) || v.size() > 16)
            throw SettingsError("field '" + n + "': expected a list of 1 to 16 gear ratios");
        // Collected aside so that one bad item leaves the old list whole.
        std::vector<float> ratios;
        for (size_t i = 0; i < v.size(); ++i) {
            const std::string item = n + "[" + std::to_string(i) + "]";
            float r = 0.0f;
            ReadFloat(v[i], item, r);
            // Multiplying by the sign lets one test serve both directions: a reverse ratio of 3.2
            // gives 3.2 · −1 = −3.2 and is refused, and 0 fails either way. It runs before the
            // range check so that a wrong sign gets its own message.
            if (r * sign <= 0.0f)
                throw SettingsError(
                    "field '" + item + "': a " +
                    (sign > 0 ? "forward gear ratio must be above 0" : "reverse gear ratio must be below 0"));
            // The range is mirrored for reverse gears, with the larger magnitude as the low end:
            // −3.2 lies within −100..−0.01, while −0.005 has the right sign but is too close to 0.
            if (sign > 0)
                ReadFloatIn(v[i], item, kMinRatio, kMaxRatio, r);
            else
                ReadFloatIn(v[i], item, -kMaxRatio, -kMinRatio, r);
            ratios.push_back(r);
        }
        // Replaces the list as a whole; ratios from the defaults are not kept behind a shorter
        // list from the file.
        out = std::move(ratios);
    };
}

}  // namespace

// Runs after the members' own defaults and before a file is read, so a car file changes these
// three sections field by field: a "centerDifferential" with only a preload keeps the type and
// ratio set here.
VehicleSettings::VehicleSettings() {
    KzTransmission::SetVehicleDefaults(centerDifferential, interAxleDifferential, torqueSplitter);
}

json SettingsReader::LoadFile(const std::string& path) {
    constexpr std::streamsize kMaxBytes = 1 << 20;  // a settings file is a few hundred bytes
    // Binary mode keeps the bytes as they are on disk, so the size limit counts file bytes on
    // Windows too.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw SettingsError("cannot open settings file '" + path + "'");
    // One byte more than the limit: reading 1048577 bytes shows that a file is too large without
    // asking for its size, and a file of exactly 1048576 bytes still passes.
    std::string text(static_cast<size_t>(kMaxBytes) + 1, '\0');
    // A file shorter than the buffer sets the stream's fail bit, which is normal here; gcount()
    // tells how much arrived, so the stream state is not tested.
    in.read(text.data(), kMaxBytes + 1);
    if (in.gcount() > kMaxBytes) throw SettingsError("settings file '" + path + "' is larger than 1 MiB");
    // Cuts off the unused zero bytes so that the parser sees only what was read. An empty file
    // becomes an empty text, which is a syntax error.
    text.resize(static_cast<size_t>(in.gcount()));
    try {
        // Accepts any JSON value, including an array or a bare number; Apply refuses what is not
        // an object.
        return json::parse(text);
    } catch (const json::exception& e) {
        // A syntax error, or a number too large for a double (1e999: out_of_range, not parse_error).
        throw SettingsError("settings file '" + path + "' is not valid JSON: " + e.what());
    }
}

// Returns the spellings ReadEngine accepts, so a printed value can be read back. A value other
// than Passive gives "Active".
const char* SettingsReader::IdleControlName(KzCEngine::IdleControlType type) {
    return type == KzCEngine::IdleControlType::Passive ? "Passive" : "Active";
}

void SettingsReader::ReadEngine(const json& object, KzCEngine::Settings& s) {
    // Every number within what an engine can be: beyond these the curve and the dyno's sweeps
    // stop making sense (rpm steps lost in float precision, torque products overflowing).
    auto f = In;
    auto b = Bools;
    constexpr float kBias = 100.0f;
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
        {"rpmLimiterCutoffTime", f(s.rpmLimiterCutoffTime, 0.0f, kSeconds)},
        {"idleControl",
         [&s](const json& v, const std::string& n) {
             // Comparing json with a string literal is simply false when the value is not a
             // string, so no type test is needed first.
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
    // Has to follow Apply, since the table looks at one number at a time: idleRpm 9000 with maxRpm
    // 6000 gets past it. It also runs for an empty object, but not when Apply throws.
    s.OnAfterDeserialize();
}

// On false `type` is left as it was. The spellings must stay the same as in TireTypeName, so a new
// type needs an entry in both.
bool SettingsReader::TireTypeFromName(const std::string& name, KzTireFriction::Type& type) {
    // Built once, on the first call, and only read afterwards.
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
    // Without a default label compilers can warn when a new type has no case here.
    switch (type) {
        case KzTireFriction::Type::Constant: return "Constant";
        case KzTireFriction::Type::Lineal: return "Lineal";
        case KzTireFriction::Type::Smooth: return "Smooth";
        case KzTireFriction::Type::Parametric: return "Parametric";
        case KzTireFriction::Type::Pacejka: return "Pacejka";
    }
    // Reached only by a value that matches no case, such as one cast from an integer.
    return "?";
}

void SettingsReader::ReadTire(const json& object, KzTireFriction& tire) {
    KzTireFriction::Settings& s = tire.settings;
    // Makes a table entry for a curve point. The inner closure refers to the Vector2 inside
    // tire.settings, not to the parameter, so it remains valid after p returns.
    auto p = [](engine::Vector2& out) { return [&out](const json& v, const std::string& n) { ReadPoint(v, n, out); }; };
    // The curve's own clamps (Pacejka: A >= 0.01, B >= 0.1, C in 1..2, E <= 1) still apply after
    // these bounds, which only keep the numbers where the curve means something.
    constexpr float kTangent = 10.0f;  // tangent factors of the Parametric segments (1/3 = straight)
    // Case matters in this table: "a" to "d" and "A" to "E" are separate fields. Fields are
    // accepted whatever the type, so a file may set A to E while "type" is "Smooth".
    const std::map<std::string, Field> fields = {
        {"type",
         [&tire](const json& v, const std::string& n) {
             // The string test must come first: get<std::string>() on another type throws the
             // library's own exception instead of a SettingsError.
             if (!v.is_string() || !TireTypeFromName(v.get<std::string>(), tire.type))
                 throw SettingsError("field '" + n +
                                     "': expected \"Constant\", \"Lineal\", \"Smooth\", \"Parametric\" or \"Pacejka\"");
         }},
        {"adherent", p(s.adherent)},
        {"peak", p(s.peak)},
        {"limit", p(s.limit)},
        {"a", In(s.a, -kTangent, kTangent)},
        {"b", In(s.b, -kTangent, kTangent)},
        {"c", In(s.c, -kTangent, kTangent)},
        {"d", In(s.d, -kTangent, kTangent)},
        {"A", In(s.A, 0.0f, 10.0f)},     // coefficient of the adherent point
        {"B", In(s.B, 0.0f, 100.0f)},    // stiffness factor
        {"C", In(s.C, 0.0f, 10.0f)},     // shape factor
        {"D", In(s.D, 0.0f, 10.0f)},     // peak coefficient
        {"E", In(s.E, -100.0f, 10.0f)},  // curvature factor
    };
    Apply(object, fields, "tire");
    // Comes last because the curve depends on the type and the points together. If Apply throws,
    // this is skipped and the tire holds some new settings beside its earlier curve.
    tire.SetupFrictionCurves();
}

void SettingsReader::ReadClutch(const json& object, KzCEngine::ClutchSettings& s) {
    using T = KzCEngine::ClutchType;
    // The table is a temporary that lives until Apply returns, which is as long as its closures
    // are needed. lockRpm starts at 1, so 0 is refused there, while the other two numbers accept
    // it.
    Apply(object,
          {
              {"type", EnumField(s.type, {{"LockRatio", T::LockRatio},
                                          {"ClutchPack", T::ClutchPack},
                                          {"TorqueConverter", T::TorqueConverter}})},
              {"maxTorqueTransfer", In(s.maxTorqueTransfer, 0.0f, kTorque)},
              {"lockRpm", In(s.lockRpm, 1.0f, kRpm)},
              {"lockRatioBias", In(s.lockRatioBias, 0.0f, 1.0f)},
          },
          "clutch");
}

void SettingsReader::ReadGearbox(const json& object, KzCGearbox::Settings& s) {
    using T = KzCGearbox::Type;
    // The two lists differ in their last argument: at least one forward gear is required, while an
    // empty reverse list is accepted for a car without reverse.
    Apply(object,
          {
              {"type", EnumField(s.type, {{"Manual", T::Manual}, {"Automatic", T::Automatic}})},
              {"forwardGearRatios", Ratios(s.forwardGearRatios, 1.0f, false)},
              {"reverseGearRatios", Ratios(s.reverseGearRatios, -1.0f, true)},
              {"auto2ndGearMinSpeed", In(s.auto2ndGearMinSpeed, 0.0f, 100.0f)},  // m/s
              {"parkRequiresStopAndBrakes", Bools(s.parkRequiresStopAndBrakes)},
              {"allowParkInManual", Bools(s.allowParkInManual)},
              {"manualShiftTime", In(s.manualShiftTime, 0.0f, kSeconds)},
              {"autoShift", Bools(s.autoShift)},
              {"autoShiftNeutralRpm", In(s.autoShiftNeutralRpm, 0.0f, kRpm)},
              {"autoShiftFirstGearRpm", In(s.autoShiftFirstGearRpm, 0.0f, kRpm)},
              {"autoShiftDownRevs", In(s.autoShiftDownRevs, 0.0f, kRpm)},
              {"autoShiftUpRevs", In(s.autoShiftUpRevs, 0.0f, kRpm)},
              {"autoShiftUpInterval", In(s.autoShiftUpInterval, 0.0f, kSeconds)},
              {"autoShiftDownInterval", In(s.autoShiftDownInterval, 0.0f, kSeconds)},
              {"automaticTransitionTime", In(s.automaticTransitionTime, 0.0f, kSeconds)},
              {"automaticShiftInterval", In(s.automaticShiftInterval, 0.0f, kSeconds)},
              {"automaticGearDownRevs", In(s.automaticGearDownRevs, 0.0f, kRpm)},
              {"automaticGearUpRevs", In(s.automaticGearUpRevs, 0.0f, kRpm)},
          },
          "gearbox");
    // The table already refuses negative times, so this acts only on a value that was in `s`
    // before and that the file did not set.
    s.manualShiftTime = std::max(0.0f, s.manualShiftTime);
    // The table lets 0 through and this raises it: 0 becomes 0.01 s, while 0.2 stays 0.2.
    s.automaticTransitionTime = std::max(0.01f, s.automaticTransitionTime);
}

void SettingsReader::ReadTransmission(const json& object, KzTransmission::Settings& s) {
    using D = KzTransmission::DrivenAxles;
    using C = KzTransmission::TwoAxlesConfig;
    // Axle numbers count from 0, so 0..3 covers four axles. The number of axles the car has is not
    // known here, and the indices are not compared with each other.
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
              {"gearRatio", In(s.gearRatio, -kMaxRatio, kMaxRatio)},
              {"preload", In(s.preload, 0.0f, kTorque)},
              {"powerStiffness", In(s.powerStiffness, 0.0f, 1.0f)},
              {"coastStiffness", In(s.coastStiffness, 0.0f, 1.0f)},
              {"clutchPreload", In(s.clutchPreload, 0.0f, kTorque)},
              {"clutchPackFriction", In(s.clutchPackFriction, 0.0f, 10.0f)},
              {"powerAngle", In(s.powerAngle, 0.0f, 90.0f)},
              {"coastAngle", In(s.coastAngle, 0.0f, 90.0f)},
              {"powerRatio", In(s.powerRatio, 1.0f, 100.0f)},
              {"coastRatio", In(s.coastRatio, 1.0f, 100.0f)},
          },
          "differential");
    // The table's range runs from −100 to 100 and so includes 0; this cuts out the gap around it.
    // −3.7 passes, 0.005 does not. The test looks at the final value, so it also covers a ratio
    // that was already in `s`.
    if (std::fabs(s.gearRatio) < kMinRatio) {
        char text[128];
        std::snprintf(text, sizeof text,
                      "field 'gearRatio': a differential's gear ratio must be at least %g either way",
                      static_cast<double>(kMinRatio));
        throw SettingsError(text);
    }
}

void SettingsReader::ReadTorqueSplitter(const json& object, KzCTorqueSplitter::Settings& s) {
    Apply(object, {{"preload", In(s.preload, 0.0f, kTorque)}, {"stiffness", In(s.stiffness, 0.0f, 1.0f)}},
          "torque splitter");
}

// handbrakeAxle is a fraction here, unlike the whole axle indices of the transmission: 0.5 is
// accepted and 2 is refused.
void SettingsReader::ReadBrakes(const json& object, KzBrakes::Settings& s) {
    Apply(object,
          {
              {"maxBrakeTorque", In(s.maxBrakeTorque, 0.0f, kTorque)},
              {"brakeBias", In(s.brakeBias, 0.0f, 1.0f)},
              {"handbrakeTorque", In(s.handbrakeTorque, 0.0f, kTorque)},
              {"handbrakeAxle", In(s.handbrakeAxle, 0.0f, 1.0f)},
          },
          "brakes");
}

// Only the toe angle may be negative: −2 is valid for it and out of range for maxSteerAngle.
void SettingsReader::ReadSteering(const json& object, KzSteering::Settings& s) {
    Apply(object,
          {{"maxSteerAngle", In(s.maxSteerAngle, 0.0f, 90.0f)},  // degrees
           {"toeAngle", In(s.toeAngle, -45.0f, 45.0f)},
           {"ackerman", Bools(s.ackerman)}},
          "steering");
}

void SettingsReader::ReadVehicle(const json& object, VehicleSettings& v) {
    // Adapts a section reader to a table entry. The reader's pointer is copied and the section's
    // name is dropped, so errors from inside a section name the inner field.
    auto section = [](auto read, auto& out) {
        return [read, &out](const json& j, const std::string&) { read(j, out); };
    };
    // Sections arrive sorted by name, so an error in "steering" is found after "brakes" and
    // "engine" have been stored. A reader's closing steps, such as the engine clamps or the tire
    // curve, run only for sections that are present; an empty {} is enough.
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
