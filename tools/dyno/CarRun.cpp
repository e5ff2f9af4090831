/*
 * Turns a car's JSON settings into performance figures by stepping a straight-line simulation of
 * its drivetrain. The constructor reads and range-checks the fields; Run then builds engine,
 * gearbox, transmission and wheel blocks from them and connects these before the solver starts. In
 * each step the wheels are loaded, the solver advances the blocks, and the resulting tyre forces
 * move the mass, whose new speed feeds the next step. PrintText and ToJson only format the
 * CarFigures that Run returns.
 */
#include "CarRun.h"

#include "TextFormat.h"
#include "vehicle/sim/KzCEngine.h"
#include "vehicle/sim/KzCGearbox.h"
#include "vehicle/sim/KzSolver.h"
#include "vehicle/sim/KzTransmission.h"
#include "vehicle/sim/KzWheel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>

namespace vehicle::dyno {

namespace {

constexpr float kG = 9.81f;
// Seconds per step, shared by the solver and by the speed and distance sums in Run, which must
// advance together.
constexpr float kStep = 0.02f;

// The number `key` of `j` within [low, high], or `fallback` when absent; the error names the
// field as `where` + key.
float Number(const nlohmann::json& j, const char* key, float fallback, float low, float high,
             const std::string& where = {}) {
    const auto it = j.find(key);
    if (it == j.end()) return fallback;
    const std::string name = where + key;
    if (!it->is_number()) throw SettingsError("field '" + name + "': expected a number");
    const double v = it->get<double>();
    // Compared as the float it becomes, so a bound written in the file (0.05) is in range.
    const float x = std::fabs(v) <= std::numeric_limits<float>::max() ? static_cast<float>(v) : NAN;
    // The test is negated so that NaN, which fails both comparisons, is rejected as well. A number
    // too large for a float, such as 1e300, has become NaN by here.
    if (!(x >= low && x <= high))
        throw SettingsError(
            "field '" + name +
            "': " + Format("%g is out of range (%g to %g)", v, static_cast<double>(low), static_cast<double>(high)));
    return x;
}

bool Finite(const CarFigures& f) {
    for (float v : {f.mass, f.peakPowerKw, f.peakPowerRpm, f.peakTorque, f.peakTorqueRpm, f.zeroTo100, f.quarterMile,
                    f.topSpeedKmh})
        if (!std::isfinite(v)) return false;
    // These samples are what reveal a speed that turned NaN: std::max in Run keeps its old value
    // when compared with NaN, so the top speed alone would still look finite.
    for (float v : f.speedEverySecond)
        if (!std::isfinite(v)) return false;
    return true;
}

}  // namespace

CarRun::CarRun(const nlohmann::json& car) {
    if (!car.is_object()) throw SettingsError("a car file must be a JSON object");
    // A name of another type is ignored and the car stays unnamed, whereas a wrongly typed number
    // throws.
    if (const auto n = car.find("name"); n != car.end() && n->is_string()) m_name = n->get<std::string>();
    m_mass = Number(car, "mass", m_mass, 100.0f, 100000.0f);  // kg
    float comZ = 0.0f;
    // All three coordinates are checked, but only z is kept, because the model needs just the
    // front-to-rear balance.
    if (const auto c = car.find("centerOfMass"); c != car.end()) {
        if (!c->is_array() || c->size() != 3) throw SettingsError("field 'centerOfMass': expected [x, y, z] in metres");
        for (std::size_t i = 0; i < 3; ++i) {
            const std::string name = "centerOfMass[" + std::to_string(i) + "]";
            if (!(*c)[i].is_number()) throw SettingsError("field '" + name + "': expected a number");
            const double v = (*c)[i].get<double>();
            if (!(v >= -50.0 && v <= 50.0))
                throw SettingsError("field '" + name + "': " + Format("%g is out of range (-50 to 50)", v));
            if (i == 2) comZ = static_cast<float>(v);
        }
    }
    if (const auto w = car.find("wheels"); w != car.end() && w->is_object()) {
        m_wheelRadius = Number(*w, "radius", m_wheelRadius, 0.05f, 5.0f, "wheels.");
        m_wheelMass = Number(*w, "mass", m_wheelMass, 1.0f, 5000.0f, "wheels.");
        const float front = Number(*w, "frontZ", 1.5f, -50.0f, 50.0f, "wheels.");
        const float rear = Number(*w, "rearZ", -1.5f, -50.0f, 50.0f, "wheels.");
        // Static balance by the lever rule: with axles at 1.5 and -1.5 and the centre of mass at
        // 0.3, the front carries 1.8 / 3 = 0.6 of the weight. The clamp leaves each axle at least
        // a tenth. Axles closer than 0.1 m, or in reverse order, keep the default half, which also
        // avoids dividing by zero.
        if (front - rear > 0.1f) m_frontShare = std::clamp((comZ - rear) / (front - rear), 0.1f, 0.9f);
    }
    if (const auto a = car.find("aero"); a != car.end() && a->is_object())
        m_drag = Number(*a, "dragCoefficient", m_drag, 0.0f, 100.0f, "aero.");
    // This is the one section that must be present; the other fields fall back to the member
    // defaults.
    const auto v = car.find("vehicle");
    if (v == car.end()) throw SettingsError("the car file has no \"vehicle\" section");
    SettingsReader::ReadVehicle(*v, m_vehicle);
}

CarFigures CarRun::Run(float seconds) const {
    CarFigures f;
    f.name = m_name;
    f.mass = m_mass;

    // The blocks as the standard vehicle builds them, sharing its settings sections.
    auto tire = std::make_shared<KzTireFriction>(m_vehicle.tireFriction);
    std::array<KzWheel, 4> wheel;  // axle 0 (front) left, right; axle 1 (rear) left, right
    // The four wheels share one tyre friction object. Radius and mass are assigned before the
    // recalculation, which would otherwise work from the earlier values.
    for (KzWheel& w : wheel) {
        w.tireFriction = tire;
        w.radius = m_wheelRadius;
        w.mass = m_wheelMass;
        w.RecalculateConstants();
        w.RecalculateVars();
    }
    KzCEngine engine;
    *engine.settings = m_vehicle.engine;
    *engine.clutchSettings = m_vehicle.clutch;
    KzCGearbox gearbox;
    *gearbox.settings = m_vehicle.gearbox;
    KzComponent::Connect(gearbox, 0, engine, 0);
    KzTransmission transmission;
    *transmission.settings = m_vehicle.transmission;
    *transmission.axleDifferential = m_vehicle.differential;
    *transmission.centerDifferential = m_vehicle.centerDifferential;
    *transmission.interAxleDifferential = m_vehicle.interAxleDifferential;
    *transmission.torqueSplitter = m_vehicle.torqueSplitter;
    // The order front left, front right, rear left, rear right must match `share` below, as both
    // are indexed by the same k.
    std::vector<KzWheel*> blocks{&wheel[0], &wheel[1], &wheel[2], &wheel[3]};
    transmission.SetupTransmission(blocks, gearbox);
    KzSolver solver;
    // The solver works on the addresses of these local blocks, so they are declared before it and
    // outlive it. The vector is rebuilt because a vector of KzWheel* does not convert to one of
    // KzComponent*.
    if (!solver.Initialize(std::vector<KzComponent*>(blocks.begin(), blocks.end()), false))
        throw SettingsError("the drivetrain of the car file does not connect to its wheels");

    KzCEngine::EngineSpecs figures;
    // The peak figures come from the engine's own specification and not from the run, so they do
    // not depend on `seconds`.
    engine.GetEngineSpecifications(figures);
    f.peakPowerKw = figures.maxPowerInKw;
    f.peakPowerRpm = figures.maxPowerRpm;
    f.peakTorque = figures.maxTorqueAtPeak;
    f.peakTorqueRpm = figures.peakRpm;

    // Each axle's share is split evenly left and right: a front share of 0.6 gives 0.3, 0.3, 0.2,
    // 0.2, which add up to 1.
    const std::array<float, 4> share{m_frontShare * 0.5f, m_frontShare * 0.5f, (1 - m_frontShare) * 0.5f,
                                     (1 - m_frontShare) * 0.5f};
    // Torques from the step before, needed because the wheels are loaded before the solver has
    // computed new ones; zero for the first step.
    std::array<float, 4> lastReaction{}, lastBrake{};
    float speed = 0.0f, distance = 0.0f, time = 0.0f, nextSample = 1.0f;
    // Rounded, so a quotient that falls just short of a whole number does not lose a step; 60 s
    // gives 3000 steps.
    const int steps = static_cast<int>(std::lround(seconds / kStep));
    for (int i = 0; i < steps; ++i) {
        // Load the wheels as the vehicle does on level ground.
        for (size_t k = 0; k < wheel.size(); ++k) {
            KzWheel& w = wheel[k];
            const float N = m_mass * kG * share[k];
            w.load = N;
            w.V = {0.0f, speed};
            // A backward force that would take away the momentum of half the wheel's carried mass
            // in one step. For 375 kg at 10 m/s it is 187.5 / 0.02 * 10 = 93750 N; at standstill
            // it is zero.
            w.Fext = engine::Vector2{0.0f, speed} * (-(N / kG * 0.5f) / kStep);
            // The reaction torque is bounded by the larger of the last brake torque and load times
            // radius, for example 3678.75 N * 0.4 m = 1471.5 N·m for a quarter of 1500 kg.
            const float limit = std::max(std::max(lastBrake[k], 0.0f), N * w.radius);
            w.Treact = std::clamp(lastReaction[k], -limit, limit);
        }
        // Full throttle, ignition on, the manual box shifting by itself.
        const bool shifting = gearbox.settings->type == KzCGearbox::Type::Manual && gearbox.IsSwitchingGears();
        gearbox.stateVehicleSpeed = speed;
        gearbox.stateVehicleBrakes = 0.0f;
        gearbox.stateVehicleThrottle = shifting ? 0.0f : 1.0f;
        gearbox.automaticGearInput = static_cast<int32_t>(KzCGearbox::AutomaticGear::D);
        engine.throttleInput = shifting ? 0.0f : 1.0f;
        engine.ignitionInput = 0;
        solver.Integrate(time, kStep, 1, false);
        float force = 0.0f;
        for (size_t k = 0; k < wheel.size(); ++k) {
            force += wheel[k].F.y;
            lastReaction[k] = wheel[k].Tr;
            lastBrake[k] = wheel[k].brakeTorque();
        }
        // speed * |speed| keeps the sign, so drag opposes motion either way. No air density or
        // area is applied here: 0.45 at 50 m/s gives 1125 N.
        force -= m_drag * speed * std::fabs(speed);
        speed += force / m_mass * kStep;
        // Uses the speed just updated, so the order of these two lines affects the distance.
        distance += speed * kStep;
        time += kStep;
        f.topSpeedKmh = std::max(f.topSpeedKmh, speed * 3.6f);
        f.topGear = std::max(f.topGear, gearbox.GetEngagedGear());
        // The initial -1 marks a time as not yet reached, so only the first crossing is stored, to
        // the nearest following step.
        if (f.zeroTo100 < 0.0f && speed * 3.6f >= 100.0f) f.zeroTo100 = time;
        if (f.quarterMile < 0.0f && distance >= 402.336f) f.quarterMile = time;
        // The small allowance accepts a summed time that rounding left just below the whole
        // second, which would otherwise be sampled one step late.
        if (time + 1e-4f >= nextSample) {
            f.speedEverySecond.push_back(speed * 3.6f);
            nextSample += 1.0f;
        }
    }
    // Settings that each lie in their range can still make a car that no number describes (a
    // featherweight with a truck's torque through extreme ratios): say so instead of printing NaN.
    if (!Finite(f))
        throw SettingsError("the car file's settings make figures that are not finite numbers (the run diverges); "
                            "check the mass, the torques and the gear ratios");
    return f;
}

void CarRun::PrintText(const CarFigures& f, std::ostream& out) {
    out << "Car: " << (f.name.empty() ? "(unnamed)" : f.name) << Format(", %.0f kg\n", f.mass);
    out << Format("  peak torque   %6.1f N·m at %4.0f rpm\n", f.peakTorque, f.peakTorqueRpm);
    out << Format("  peak power    %6.1f kW at %4.0f rpm\n", f.peakPowerKw, f.peakPowerRpm);
    if (f.zeroTo100 >= 0.0f)
        out << Format("  0-100 km/h    %6.2f s\n", f.zeroTo100);
    else
        out << "  0-100 km/h    not reached\n";
    // An unreached quarter mile leaves its line out, unlike the 0-100 line, which says so.
    if (f.quarterMile >= 0.0f) out << Format("  quarter mile  %6.2f s\n", f.quarterMile);
    out << Format("  top speed     %6.1f km/h", f.topSpeedKmh) << " in gear " << f.topGear << "\n";
}

nlohmann::json CarRun::ToJson(const CarFigures& f) {
    // Times not reached are written as -1, so readers of the JSON must test for a negative value.
    return {{"name", f.name},
            {"mass", f.mass},
            {"peakTorque", f.peakTorque},
            {"peakTorqueRpm", f.peakTorqueRpm},
            {"peakPowerKw", f.peakPowerKw},
            {"peakPowerRpm", f.peakPowerRpm},
            {"zeroTo100", f.zeroTo100},
            {"quarterMile", f.quarterMile},
            {"topSpeedKmh", f.topSpeedKmh},
            {"topGear", f.topGear},
            {"speedEverySecond", f.speedEverySecond}};
}

}  // namespace vehicle::dyno
