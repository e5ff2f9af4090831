// Fuzz target of the vehicle settings reader: any text, read as an engine file, a tire file and a
// car's "vehicle" section, is taken or refused with a SettingsError (never another exception, a
// crash, a leak or a hang). What it takes gives finite figures: the dyno's engine figures and
// torque curve, and the tire curve's points and forces.
#include "vehicle/settings/SettingsReader.h"
#include "vehicle/sim/KzCEngine.h"
#include "vehicle/sim/KzTireFriction.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace {

using namespace vehicle;

void Finite(float v) {
    if (!std::isfinite(v)) std::abort();
}

void CheckEngine(const KzCEngine::Settings& settings) {
    KzCEngine engine;
    engine.settings = std::make_shared<KzCEngine::Settings>(settings);
    KzCEngine::EngineSpecs f;
    engine.GetEngineSpecifications(f);
    for (float v : {f.idleRpm, f.maxTorqueAtIdle, f.frictionTorqueAtIdle, f.peakRpm, f.maxTorqueAtPeak,
                    f.frictionTorqueAtPeak, f.maxPowerRpm, f.maxPowerInKw, f.maxPowerInHp, f.limitRpm,
                    f.frictionTorqueAtLimit, f.stallRpm, f.frictionTorqueAtStall})
        Finite(v);
    for (float rpm = 0.0f; rpm <= f.limitRpm + 100.0f; rpm += 250.0f) {
        Finite(engine.CalculateTorque(rpm, 1.0f));
        Finite(engine.GetFrictionTorque(rpm));
        Finite(engine.CalculatePowerInKw(rpm));
    }
}

void CheckTire(const KzTireFriction& tire) {
    KzTireFriction::ContactPatch cp;
    cp.load = 4000.0f;
    const KzTireFriction::CurveBase& curve = tire.curve();
    const float points[] = {curve.GetAdherentSlip(cp), curve.GetPeakSlip(cp), curve.GetLimitSlip(cp)};
    for (float slip : points) {
        Finite(slip);
        cp.slip = {0.0f, slip};
        Finite(curve.EvaluateForce(slip, cp));
    }
    for (float slip : {0.0f, 0.05f, 0.5f, 2.0f, 10.0f}) {
        cp.slip = {0.0f, slip};
        Finite(curve.EvaluateForce(slip, cp));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded()) return 0;
    try {
        KzCEngine::Settings engine;
        SettingsReader::ReadEngine(j, engine);
        CheckEngine(engine);
    } catch (const SettingsError&) {
    }
    try {
        KzTireFriction tire;
        SettingsReader::ReadTire(j, tire);
        CheckTire(tire);
    } catch (const SettingsError&) {
    }
    try {
        VehicleSettings vehicle;
        SettingsReader::ReadVehicle(j, vehicle);
        CheckEngine(vehicle.engine);
        CheckTire(vehicle.tireFriction);
    } catch (const SettingsError&) {
    }
    return 0;
}
