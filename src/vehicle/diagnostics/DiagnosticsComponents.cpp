/*
 * Makes the telemetry table and the force cones readable and settable by field name, and registers
 * both under their class names. A codec teaches the field system to turn a TextStyle into a JSON
 * object and back; the telemetry's two style fields depend on it. The tables are built on first
 * use and chained to the Component table, and values the telemetry computes itself are exposed
 * through an entry that refuses writes.
 */
#include "vehicle/diagnostics/DiagnosticsComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/FieldTable.h"
#include "engine/input/KeyCode.h"
#include "engine/math/Mathf.h"
#include "vehicle/diagnostics/KzForceCones.h"
#include "vehicle/diagnostics/KzTelemetry.h"

namespace engine::fields {

/// A text style as {"size", "color", "monospace", "shadow"}; keys left out keep their value.
template <>
struct Codec<vehicle::TextStyle> {
    static constexpr FieldKind kind = FieldKind::Custom;
    static constexpr bool deferred = false;
    static std::string Type() { return "text style"; }
    // Works on a copy and assigns it at the end, so a refused object changes nothing. With
    // {"size": 20, "bold": true} the 20 reaches the copy, "bold" is then refused, and the style
    // keeps its old size.
    static std::string Read(const Json& j, vehicle::TextStyle& v, FieldContext& ctx) {
        if (!j.is_object()) return "expected a text style {\"size\", \"color\", \"monospace\", \"shadow\"}";
        vehicle::TextStyle out = v;
        for (const auto& [key, value] : j.items()) {
            std::string e;
            double d = 0;
            if (key == "size") {
                if (e = fields::Read(value, d); e.empty()) {
                    // Written as a negated range so that NaN, for which both comparisons are
                    // false, is refused too. The bounds themselves, 6 and 96, are accepted.
                    if (!(d >= 6.0 && d <= 96.0))
                        e = "size must be 6..96 pixels";
                    else
                        out.size = static_cast<float>(d);
                }
            } else if (key == "color") {
                e = fields::Read(value, out.color);
            } else if (key == "monospace") {
                e = fields::Read(value, out.monospace);
            } else if (key == "shadow") {
                e = fields::Read(value, out.shadow);
            } else {
                e = "unknown text style key '" + key + "' (size, color, monospace, shadow)";
            }
            if (!e.empty()) {
                // Names the key at fault relative to the style, such as "/size".
                ctx.where = "/" + key;
                return e;
            }
        }
        v = out;
        return {};
    }
    // Writes all four keys, so reading the result back restores the whole style whatever the
    // target held before.
    static void Write(const vehicle::TextStyle& v, Json& j) {
        j = Json::object();
        fields::Write(v.size, j["size"]);
        fields::Write(v.color, j["color"]);
        j["monospace"] = v.monospace;
        j["shadow"] = v.shadow;
    }
};

}  // namespace engine::fields

namespace vehicle {

using engine::FieldTable;

namespace {

template <typename T>
FieldTable::Entry<T> Key(const char* name, engine::KeyCode T::*member) {
    // Stores a key code as its name; the member pointer is captured by value, so the lambdas stay
    // valid after this call returns.
    return {name, [member](const T& t) { return std::string(engine::KeyName(t.*member)); },
            [member](T& t, const std::string& v) { t.*member = engine::KeyFromName(v); }};
}

template <typename T, typename G>
FieldTable::Entry<T> ReadOnly(const char* name, G getter) {
    // The do-nothing setter only satisfies the constructor. The write function is then replaced,
    // so that an attempt to set the field returns an error text and isn't silently ignored.
    FieldTable::Entry<T> e(name, getter, [](T&, auto&&) {});
    e.field.readOnly = true;
    e.field.write = [](engine::Component&, const engine::Json&, engine::FieldContext&) {
        return std::string("read from the telemetry; it cannot be set");
    };
    return e;
}

}  // namespace

const FieldTable& KzTelemetry::Fields() const {
    using T = KzTelemetry;
    // "style" and "bigStyle" use the codec specialised above, which must stay declared ahead of
    // this table: C++ requires a specialisation before the first use that would instantiate the
    // template. "bigText" is wrapped in a lambda that calls the accessor.
    static const auto table = FieldTable::Of<T>(
        {
            {"showData", &T::showData},
            {"showGizmos", &T::showGizmos},
            {"showLocalFrame", &T::showLocalFrame},
            {"showContactPoints", &T::showContactPoints},
            {"showTireForces", &T::showTireForces},
            {"showTireSlip", &T::showTireSlip},
            {"contactDepthAsSuspension", &T::contactDepthAsSuspension},
            {"useLogScale", &T::useLogScale},
            {"gizmosAtPhysicPositions", &T::gizmosAtPhysicPositions},
            {"enableHotKey", &T::enableHotKey},
            Key<T>("hotKey", &T::hotKey),
            {"style", &T::style},
            {"bigStyle", &T::bigStyle},
            {"pauseOnEachFrame", &T::pauseOnEachFrame},
            {"pauseAtFramesEnabled", &T::pauseAtFramesEnabled},
            {"pauseAtFrames", &T::pauseAtFrames},
            // What the table shows (read-only), for scripted checks.
            ReadOnly<T>("frameNum", &T::frameNum),
            ReadOnly<T>("lines", &T::lines),
            ReadOnly<T>("bigText", [](const T& t) { return t.bigText(); }),
        },
        &Component::Fields());
    return table;
}

const FieldTable& KzForceCones::Fields() const {
    using F = KzForceCones;
    // All of these are plain members, so they can be both read and set; the table holds no state
    // of any single component.
    static const auto table = FieldTable::Of<F>(
        {
            {"baseLength", &F::baseLength},
            {"showDownForce", &F::showDownForce},
            {"showTireForce", &F::showTireForce},
            {"combinedTireForce", &F::combinedTireForce},
            {"useLogScale", &F::useLogScale},
        },
        &Component::Fields());
    return table;
}

// The strings are the names scene files use, so changing one breaks the scenes that contain it.
void RegisterDiagnosticsComponents(engine::ComponentRegistry& r) {
    r.Register<KzTelemetry>("KzTelemetry").Register<KzForceCones>("KzForceCones");
}

}  // namespace vehicle
