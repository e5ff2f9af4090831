/*
 * Describes the vehicle components to the engine's field system: for each class a table pairs the
 * field names used as text with the members or getters behind them. Each Fields() builds its table
 * on the first call, keeps it in a function-local static and links it to the parent class's table,
 * so a controller also answers for the fields of its base. Plain members are listed by member
 * pointer, while key codes, axles and read-only values go through the helpers at the top.
 * RegisterVehicleComponents ties the class names to the types.
 */
#include "vehicle/components/VehicleComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/FieldTable.h"
#include "engine/input/KeyCode.h"
#include "vehicle/components/KzAeroSurface.h"
#include "vehicle/components/KzGravity.h"
#include "vehicle/components/KzStandardInput.h"
#include "vehicle/components/KzVehicleController.h"
#include "vehicle/components/KzWheelCollider.h"

namespace vehicle {

using engine::Field;
using engine::FieldContext;
using engine::FieldTable;
using engine::Json;
namespace fields = engine::fields;

namespace {

/// A key code by its name ("K", "Return").
template <typename T>
FieldTable::Entry<T> Key(const char* name, engine::KeyCode T::*member) {
    // The member pointer is captured by value in both lambdas, so one helper serves every key
    // field of T. The field itself is a string: reading goes through KeyName and writing through
    // KeyFromName, and the component holds only the KeyCode.
    return {name, [member](const T& t) { return std::string(engine::KeyName(t.*member)); },
            [member](T& t, const std::string& v) { t.*member = engine::KeyFromName(v); }};
}

// An entry's position is the number cast to and from the enum, so the order must follow the
// enumerators of KzBrakes::BrakeCircuit and, below, KzSteering::SteeringMode. "Rear", for example,
// stands for value 2; inserting a name in the middle would shift the meaning of those after it.
const std::vector<std::string> kCircuits = {"Neutral", "Front", "Rear", "NoBrakes"};
const std::vector<std::string> kSteering = {"Disabled", "Steerable", "Ratio", "Reference"};

// Assembled by hand because an axle is a record of five values, two of them wheel references,
// which a single member pointer can't describe. The lambdas take a plain Component and cast it to
// KzVehicleController unchecked, so this field belongs in that class's table only.
Field AxlesField() {
    Field f;
    f.name = "axles";
    f.kind = engine::FieldKind::List;
    f.typeName = "axles";
    f.deferred = true;  // wheel references
    f.read = [](const engine::Component& c, Json& j) {
        // Set before the loop so that a car without axles gives an empty array and not null.
        j = Json::array();
        for (const KzAxle& a : static_cast<const KzVehicleController&>(c).axles) {
            Json x = Json::object();
            fields::Codec<KzWheelCollider*>::Write(a.leftWheel, x["leftWheel"]);
            fields::Codec<KzWheelCollider*>::Write(a.rightWheel, x["rightWheel"]);
            fields::WriteEnum(static_cast<int>(a.brakeCircuit), kCircuits, x["brakeCircuit"]);
            fields::WriteEnum(static_cast<int>(a.steeringMode), kSteering, x["steeringMode"]);
            fields::Write(a.steeringRatio, x["steeringRatio"]);
            j.push_back(std::move(x));
        }
    };
    // Returns an empty string on success and otherwise the error text. Everything is parsed into a
    // local list first, so a mistake in the last axle leaves the car's present axles as they were.
    f.write = [](engine::Component& c, const Json& j, FieldContext& ctx) -> std::string {
        std::string e = fields::ExpectArray(j, 0);
        if (!e.empty()) return e;
        // The list given replaces the old one whole. Each axle starts from KzAxle's defaults, so a
        // key left out falls back to the default and not to the value the car had before; an empty
        // array leaves the car with no axles.
        std::vector<KzAxle> axles(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            if (!j[i].is_object()) {
                ctx.where = "/" + std::to_string(i);
                return "expected an axle {\"leftWheel\", \"rightWheel\", \"brakeCircuit\", \"steeringMode\", "
                       "\"steeringRatio\"}";
            }
            KzAxle& a = axles[i];
            for (const auto& [key, value] : j[i].items()) {
                int v = 0;
                double d = 0;
                if (key == "leftWheel")
                    e = fields::Codec<KzWheelCollider*>::Read(value, a.leftWheel, ctx);
                else if (key == "rightWheel")
                    e = fields::Codec<KzWheelCollider*>::Read(value, a.rightWheel, ctx);
                else if (key == "brakeCircuit") {
                    // The number is cast and stored only when the name was recognised; on an error
                    // v still has no meaning for the enum.
                    if (e = fields::ReadEnum(value, kCircuits, v); e.empty())
                        a.brakeCircuit = static_cast<KzBrakes::BrakeCircuit>(v);
                } else if (key == "steeringMode") {
                    if (e = fields::ReadEnum(value, kSteering, v); e.empty())
                        a.steeringMode = static_cast<KzSteering::SteeringMode>(v);
                } else if (key == "steeringRatio") {
                    // Read as a double, then narrowed to the float the axle holds.
                    if (e = fields::Read(value, d); e.empty()) a.steeringRatio = static_cast<float>(d);
                } else {
                    // Unknown keys are refused, with the valid ones listed, so that a misspelt key
                    // is reported and doesn't quietly leave a default in place.
                    e = "unknown axle key '" + key +
                        "' (leftWheel, rightWheel, brakeCircuit, steeringMode, steeringRatio)";
                }
                if (!e.empty()) {
                    // The path inside the field's value: a bad ratio on the second axle gives
                    // "/1/steeringRatio". A new key needs a branch above, a line in the read
                    // lambda and a place in both messages.
                    ctx.where = "/" + std::to_string(i) + "/" + key;
                    return e;
                }
            }
        }
        // The only change to the component, reached once every axle has been read without error.
        static_cast<KzVehicleController&>(c).axles = std::move(axles);
        return {};
    };
    return f;
}

// A value read from the car's state (scripted play, the HUD); writing it is refused.
template <typename T, typename G>
FieldTable::Entry<T> ReadOnly(const char* name, G getter) {
    // The entry needs a setter to be built, so it gets one that does nothing; its auto&& parameter
    // accepts whatever type the getter yields.
    FieldTable::Entry<T> e(name, getter, [](T&, auto&&) {});
    e.field.readOnly = true;
    // Replaces the write made from the empty setter. Without this, writing the field would appear
    // to succeed and change nothing; now the caller gets an error text.
    e.field.write = [](engine::Component&, const Json&, FieldContext&) {
        return std::string("read from the car's state; it cannot be set");
    };
    return e;
}

}  // namespace

// The static table is shared by all wheels: it holds member pointers and no values, so each read
// or write names the component it applies to.
const FieldTable& KzWheelCollider::Fields() const {
    using W = KzWheelCollider;
    static const auto table = FieldTable::Of<W>(
        {
            {"mass", &W::mass},
            {"radius", &W::radius},
            {"suspensionDistance", &W::suspensionDistance},
            {"suspensionAnchor", &W::suspensionAnchor},
            {"springRate", &W::springRate},
            {"damperRate", &W::damperRate},
            {"center", &W::center},
            {"suspensionTransform", &W::suspensionTransform},
            {"caliperTransform", &W::caliperTransform},
            {"wheelTransform", &W::wheelTransform},
            {"groundPenetration", &W::groundPenetration},
            {"angularVelocity", &W::angularVelocity},
        },
        &Component::Fields());
    return table;
}

const FieldTable& KzVehicleBase::Fields() const {
    using V = KzVehicleBase;
    // "grounded" asks for at least one wheel as well as equal counts, because a car with no wheels
    // would otherwise compare 0 with 0 and read as grounded. With four wheels, three down gives
    // false and four down gives true.
    static const auto table = FieldTable::Of<V>(
        {
            {"tireSideDeflection", &V::tireSideDeflection},
            {"tireSideDeflectionRate", &V::tireSideDeflectionRate},
            {"integrationSteps", &V::integrationSteps},
            {"integrationUseRK4", &V::integrationUseRK4},
            {"centerOfMass", &V::centerOfMass},
            {"accurateContactPoints", &V::accurateContactPoints},
            {"accurateSuspensionForces", &V::accurateSuspensionForces},
            {"staticHold", &V::staticHold},
            {"staticHoldTime", &V::staticHoldTime},
            // What the car is doing (read-only): forward speed m/s, engine rpm, gear, wheels down.
            ReadOnly<V>("speed", &V::ForwardSpeed),
            ReadOnly<V>("rpm", &V::EngineRpm),
            ReadOnly<V>("gear", &V::Gear),
            ReadOnly<V>("groundedWheels", &V::GroundedWheels),
            ReadOnly<V>("grounded",
                        [](const V& v) { return v.wheelCount() > 0 && v.GroundedWheels() == v.wheelCount(); }),
        },
        &Component::Fields());
    return table;
}

const FieldTable& KzVehicleController::Fields() const {
    using V = KzVehicleController;
    // Its parent is KzVehicleBase's table and not Component's directly; that link is what makes
    // "speed", "centerOfMass" and the like available on a controller.
    static const auto table = FieldTable::Of<V>(
        {
            FieldTable::Entry<V>(AxlesField()),
            {"externalUpForce", &V::externalUpForce},
            {"externalUpForceFactor", &V::externalUpForceFactor},
            {"ackermanReference", &V::ackermanReference},
            {"ratioReference", &V::ratioReference},
        },
        &KzVehicleBase::Fields());
    return table;
}

const FieldTable& KzAeroSurface::Fields() const {
    static const auto table = FieldTable::Of<KzAeroSurface>(
        {
            {"dragCoefficient", &KzAeroSurface::dragCoefficient},
            {"downforceCoefficient", &KzAeroSurface::downforceCoefficient},
        },
        &Component::Fields());
    return table;
}

const FieldTable& KzGravity::Fields() const {
    static const auto table = FieldTable::Of<KzGravity>(
        {
            {"value", &KzGravity::value},
            {"g", &KzGravity::g},
        },
        &Component::Fields());
    return table;
}

const FieldTable& KzStandardInput::Fields() const {
    using I = KzStandardInput;
    // The names in braces label enum values by position, so they have to stay in the enumerators'
    // order. Field names are matched as text, which is why "unlockTranmissionOnHandbrake" can't be
    // respelt here without also changing the data that uses it.
    static const auto table = FieldTable::Of<I>(
        {
            {"throttleAndBrakeMode", &I::throttleAndBrakeMode, {"ThrottleAndBrake", "AutoForwardAndReverse"}},
            {"brakeOnThrottleBackwards", &I::brakeOnThrottleBackwards},
            {"applyClutchOnHandbrake", &I::applyClutchOnHandbrake},
            {"unlockTranmissionOnHandbrake", &I::unlockTranmissionOnHandbrake},
            Key<I>("ignitionKey", &I::ignitionKey),
            {"steerAxis", &I::steerAxis},
            {"throttleAndBrakeAxis", &I::throttleAndBrakeAxis},
            {"handbrakeAxis", &I::handbrakeAxis},
            {"clutchAxis", &I::clutchAxis},
            {"gearShiftButton", &I::gearShiftButton},
            {"gearModeSelectButton", &I::gearModeSelectButton},
            {"keyboardNumbersSelectGears", &I::keyboardNumbersSelectGears},
            Key<I>("neutralGear", &I::neutralGear),
            Key<I>("reverseGear", &I::reverseGear),
            {"enableResetVehicle", &I::enableResetVehicle},
            Key<I>("resetVehicleKey", &I::resetVehicleKey),
            {"externalThrottle", &I::externalThrottle},
            {"reverse", &I::reverse},
            {"externalBrake", &I::externalBrake},
            {"externalSteer", &I::externalSteer},
            {"externalClutch", &I::externalClutch},
            {"externalIgnition", &I::externalIgnition, {"Off", "Drive", "Ignite"}},
        },
        &Component::Fields());
    return table;
}

// The calls chain on the registry. KzVehicleBase goes through RegisterBase, so its name can be
// looked up to find any vehicle, but it can't be added to an object itself.
void RegisterVehicleComponents(engine::ComponentRegistry& r) {
    r.Register<KzVehicleController>("KzVehicleController")
        .Register<KzWheelCollider>("KzWheelCollider")
        .Register<KzStandardInput>("KzStandardInput")
        .Register<KzAeroSurface>("KzAeroSurface")
        .Register<KzGravity>("KzGravity")
        .RegisterBase<KzVehicleBase>("KzVehicleBase");
}

}  // namespace vehicle
