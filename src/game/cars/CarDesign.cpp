/*
 * Turns the JSON text of a car file into a CarDesign, checking types and ranges as it reads. Load
 * fetches the text and hands it to Parse, which starts from the struct's defaults and overwrites
 * what the file names. The small readers report a bad value by throwing SettingsError; Parse
 * catches it, logs the fault and returns nothing, so no half-filled design reaches a caller. Keys
 * the reader doesn't know only cause a warning.
 */
#include "game/cars/CarDesign.h"

#include "engine/core/Debug.h"
#include "engine/core/Resources.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <map>
#include <string_view>

namespace game {

using json = nlohmann::json;
using vehicle::SettingsError;

namespace {

// Tested before parsing, so an oversized text costs no parse. A text of exactly 262144 bytes still
// passes.
constexpr std::size_t kMaxCarFileBytes = 256 * 1024;

// Both bounds are inclusive. A missing key returns the fallback without a range check, so the
// defaults passed in have to be sensible themselves.
float Number(const json& j, const char* key, float fallback, float lo, float hi) {
    const auto it = j.find(key);
    if (it == j.end()) return fallback;
    if (!it->is_number()) throw SettingsError(std::string("field '") + key + "': expected a number");
    // Read as a double so that the range test comes before the narrowing to float; a value such as
    // 1e300 is rejected here and never reaches the cast.
    const double v = it->get<double>();
    // The finite test stands apart because a NaN makes both comparisons false and would otherwise
    // pass.
    if (!std::isfinite(v) || v < lo || v > hi)
        throw SettingsError(std::string("field '") + key + "': " + std::to_string(v) + " is outside " +
                            std::to_string(lo) + ".." + std::to_string(hi));
    return static_cast<float>(v);
}

// All three numbers must be present; a shorter list is an error and is not filled up from the
// fallback.
engine::Vector3 Vector(const json& j, const char* key, engine::Vector3 fallback) {
    const auto it = j.find(key);
    if (it == j.end()) return fallback;
    if (!it->is_array() || it->size() != 3 || !(*it)[0].is_number() || !(*it)[1].is_number() || !(*it)[2].is_number())
        throw SettingsError(std::string("field '") + key + "': expected [x, y, z]");
    // A point on the car: within a few metres of its origin (a larger number is a typing error).
    constexpr double kReach = 100.0;
    double v[3];
    for (int i = 0; i < 3; ++i) {
        v[i] = (*it)[static_cast<std::size_t>(i)].get<double>();
        // The limits are inclusive on both sides: 100 and -100 pass, 100.5 throws. The message
        // prints the number as JSON, so it can be found in the file.
        if (!std::isfinite(v[i]) || std::fabs(v[i]) > kReach)
            throw SettingsError(std::string("field '") + key + "': " + (*it)[static_cast<std::size_t>(i)].dump() +
                                " is outside -100..100");
    }
    return {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
}

// Unlike Number, a component out of range is clamped and not refused; only a wrong type or a wrong
// count throws.
engine::Color Colour(const json& j, const char* key, engine::Color fallback) {
    const auto it = j.find(key);
    if (it == j.end()) return fallback;
    if (!it->is_array() || it->size() < 3 || it->size() > 4)
        throw SettingsError(std::string("field '") + key + "': expected [r, g, b] in 0..1");
    // Starting from the fallback keeps its alpha when the file gives three components.
    engine::Color c = fallback;
    for (std::size_t i = 0; i < it->size(); ++i) {
        if (!(*it)[i].is_number()) throw SettingsError(std::string("field '") + key + "': expected [r, g, b] in 0..1");
        // [1.2, 0.5, -0.1] becomes 1, 0.5, 0.
        c[static_cast<int>(i)] = static_cast<float>(std::clamp((*it)[i].get<double>(), 0.0, 1.0));
    }
    return c;
}

// The words are not compared with a list here, so an unknown body kind passes and is dealt with by
// CarBody::Build.
std::string Text(const json& j, const char* key, const std::string& fallback) {
    const auto it = j.find(key);
    if (it == j.end()) return fallback;
    if (!it->is_string()) throw SettingsError(std::string("field '") + key + "': expected a string");
    return it->get<std::string>();
}

// The position in the returned list is the renderer's slot index, so order and repeats are kept. A
// missing key gives an empty list; names are case-sensitive.
std::vector<CarSlot> Slots(const json& j, const char* key) {
    static const std::map<std::string, CarSlot> names = {
        {"paint", CarSlot::Paint}, {"glass", CarSlot::Glass}, {"chrome", CarSlot::Chrome},
        {"black", CarSlot::Black}, {"lamp", CarSlot::Lamp},   {"tailLamp", CarSlot::TailLamp},
        {"trim", CarSlot::Trim},   {"amber", CarSlot::Amber},
    };
    std::vector<CarSlot> out;
    const auto it = j.find(key);
    if (it == j.end()) return out;
    if (!it->is_array() || it->size() > 16)
        throw SettingsError(std::string("field '") + key + "': expected a list of slot looks");
    for (const auto& v : *it) {
        // An entry that is not a string takes the same path as an unknown word, and both end in
        // the one error below.
        const auto n = v.is_string() ? names.find(v.get<std::string>()) : names.end();
        if (n == names.end())
            throw SettingsError(std::string("field '") + key + "': unknown slot look " + v.dump() +
                                " (paint, glass, chrome, black, lamp, tailLamp, trim, amber)");
        out.push_back(n->second);
    }
    return out;
}

/// Logs one warning for each key of `object` that the reader does not know (a misspelt key would
/// otherwise do nothing without a word); the file still loads, so saved and shipped files with
/// keys of other versions keep working. `section` prefixes the key ("wheels.radus").
void WarnUnknown(const json& object, std::initializer_list<std::string_view> known, const std::string& what,
                 std::string_view section) {
    for (const auto& item : object.items()) {
        if (std::find(known.begin(), known.end(), item.key()) != known.end()) continue;
        engine::Debug::LogWarning("Car file '{}': unknown field '{}{}{}' is ignored", what, section,
                                  section.empty() ? "" : ".", item.key());
    }
}

/// A section that must be an object when present.
const json* Section(const json& j, const char* key) {
    // The returned pointer points into the parsed document and is valid only while that lives. A
    // key present with the value null is not an object and throws.
    const auto it = j.find(key);
    if (it == j.end()) return nullptr;
    if (!it->is_object()) throw SettingsError(std::string("field '") + key + "': expected an object");
    return &*it;
}

// Returns the first match: in the list chrome, paint, paint the look Paint gives 1, and the second
// paint slot is not reported.
int Find(const std::vector<CarSlot>& slots, CarSlot look) {
    const auto it = std::find(slots.begin(), slots.end(), look);
    return it == slots.end() ? -1 : static_cast<int>(it - slots.begin());
}

}  // namespace

int CarDesign::BodySlot(CarSlot look) const { return Find(bodySlots, look); }
int CarDesign::ExtraSlot(CarSlot look) const { return Find(extraSlots, look); }

// The index goes into the file name unchecked, 3 giving "Cars/Car3.car.json"; a number without a
// file ends as a missing file.
std::optional<CarDesign> CarDesign::Load(int index) {
    const std::string file = "Cars/Car" + std::to_string(index) + ".car.json";
    std::string text;
    if (!engine::Resources::ReadText(file, text)) {
        engine::Debug::LogError("Car file '{}' is missing", file);
        return std::nullopt;
    }
    return Parse(text, file, index);
}

// The index comes from the caller and is not read from the text.
std::optional<CarDesign> CarDesign::Parse(const std::string& text, const std::string& what, int index) {
    if (text.size() > kMaxCarFileBytes) {
        engine::Debug::LogError("Car file '{}' is larger than {} bytes", what, kMaxCarFileBytes);
        return std::nullopt;
    }
    // The false turns off parse exceptions: broken syntax gives a discarded value, which the next
    // test catches along with a top level that is not an object.
    const json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        engine::Debug::LogError("Car file '{}' is not a JSON object", what);
        return std::nullopt;
    }
    CarDesign s;
    s.index = index;
    try {
        // Reading stops at the first fault, so the log names one bad field even if the file has
        // several.
        s.name = Text(j, "name", "");
        // The fraction is cut off: 1500.9 becomes 1500. A float holds whole numbers exactly well
        // past the limit of a million.
        s.price = static_cast<int>(Number(j, "price", 0.0f, 0.0f, 1e6f));
        s.kind = Text(j, "kind", "pickup");
        s.length = Number(j, "length", s.length, 2.0f, 8.0f);
        s.width = Number(j, "width", s.width, 1.2f, 3.0f);
        s.paint = Colour(j, "paint", s.paint);
        s.trim = Colour(j, "trim", s.trim);
        s.bodySlots = Slots(j, "bodySlots");
        s.extraSlots = Slots(j, "extraSlots");
        // A file without "bodySlots" fails here too, since its list is empty and the search gives
        // -1. The extra list may stay empty.
        if (s.BodySlot(CarSlot::Paint) < 0) throw SettingsError("field 'bodySlots': the body needs a paint slot");
        s.mass = Number(j, "mass", s.mass, 100.0f, 20000.0f);
        s.centerOfMass = Vector(j, "centerOfMass", s.centerOfMass);
        // Runs after the top-level reads, so a file refused by one of those logs its error without
        // these warnings.
        WarnUnknown(j,
                    {"name", "price", "kind", "length", "width", "paint", "trim", "bodySlots", "extraSlots", "mass",
                     "centerOfMass", "wheels", "aero", "audio", "vehicle"},
                    what, "");
        if (const json* w = Section(j, "wheels")) {
            WarnUnknown(*w,
                        {"radius", "width", "mass", "track", "frontZ", "rearZ", "height", "suspensionDistance",
                         "springRate", "damperRate", "rim"},
                        what, "wheels");
            auto& wh = s.wheels;
            wh.radius = Number(*w, "radius", wh.radius, 0.2f, 1.0f);
            wh.width = Number(*w, "width", wh.width, 0.1f, 0.8f);
            wh.mass = Number(*w, "mass", wh.mass, 1.0f, 200.0f);
            wh.track = Number(*w, "track", wh.track, 0.8f, 3.0f);
            // The two axle ranges don't meet: the front axle is at least 0.3 m ahead of the origin
            // and the rear one at least 0.3 m behind, so the wheelbase can't fall below 0.6 m.
            wh.frontZ = Number(*w, "frontZ", wh.frontZ, 0.3f, 4.0f);
            wh.rearZ = Number(*w, "rearZ", wh.rearZ, -4.0f, -0.3f);
            wh.height = Number(*w, "height", wh.height, 0.1f, 2.0f);
            wh.suspensionDistance = Number(*w, "suspensionDistance", wh.suspensionDistance, 0.01f, 1.0f);
            wh.springRate = Number(*w, "springRate", wh.springRate, 1.0f, 1e6f);
            wh.damperRate = Number(*w, "damperRate", wh.damperRate, 0.0f, 1e6f);
            wh.rim = Colour(*w, "rim", wh.rim);
        }
        if (const json* a = Section(j, "aero")) {
            WarnUnknown(*a, {"dragCoefficient", "downforceCoefficient"}, what, "aero");
            s.dragCoefficient = Number(*a, "dragCoefficient", s.dragCoefficient, 0.0f, 10.0f);
            s.downforceCoefficient = Number(*a, "downforceCoefficient", s.downforceCoefficient, 0.0f, 10.0f);
        }
        if (const json* a = Section(j, "audio")) {
            WarnUnknown(*a, {"clip", "baseRpm"}, what, "audio");
            s.engineClip = Text(*a, "clip", "");
            s.engineAudioBaseRpm = Number(*a, "baseRpm", s.engineAudioBaseRpm, 100.0f, 20000.0f);
        }
        // The value is passed on without Section's object check. A SettingsError thrown by the
        // vehicle reader lands in the same handler as the others.
        if (const auto v = j.find("vehicle"); v != j.end()) vehicle::SettingsReader::ReadVehicle(*v, s.vehicle);
    } catch (const SettingsError& e) {
        engine::Debug::LogError("Car file '{}': {}", what, e.what());
        return std::nullopt;
    }
    return s;
}

}  // namespace game
