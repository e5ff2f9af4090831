/*
 * Turns the brake and handbrake inputs into one torque per wheel: AddWheel stores each wheel's
 * place between rear and front, and DoUpdate weights both requests by it and overwrites Tbrake.
 */
#include "vehicle/sim/KzBrakes.h"

#include "vehicle/sim/KzWheel.h"

#include <algorithm>

namespace vehicle {

void KzBrakes::AddWheel(KzWheel* wheel, float relPosition) {
    Wheel w;
    w.wheel = wheel;
    w.positionRatio = std::clamp((relPosition + 1.0f) * 0.5f, 0.0f, 1.0f);
    m_wheels.push_back(w);
}

void KzBrakes::AddWheel(KzWheel* wheel, BrakeCircuit circuit) {
    switch (circuit) {
        case BrakeCircuit::Front: AddWheel(wheel, 1.0f); break;
        case BrakeCircuit::Rear: AddWheel(wheel, -1.0f); break;
        case BrakeCircuit::Neutral: AddWheel(wheel, 0.0f); break;
        case BrakeCircuit::NoBrakes: break;
    }
}

void KzBrakes::DoUpdate() {
    const Settings& s = *settings;
    const float Tb = s.maxBrakeTorque * brakeInput;
    const float Th = s.handbrakeTorque * handbrakeInput;
    const float bias = std::clamp(s.brakeBias, 0.0f, 1.0f);
    // Doubling before the clamp gives both axles the full handbrake at 0.5, while 0.25 gives the
    // front half and the rear all of it.
    const float hf = std::clamp(s.handbrakeAxle * 2.0f, 0.0f, 1.0f);
    const float hr = std::clamp((1.0f - s.handbrakeAxle) * 2.0f, 0.0f, 1.0f);
    for (const Wheel& w : m_wheels) {
        if (!w.wheel) continue;
        const float p = w.positionRatio;
        // A bias of 0.7 with Tb 2000 gives 1400 front, 600 rear and 1000 neutral.
        w.wheel->Tbrake = std::max(Tb * (bias * p + (1.0f - bias) * (1.0f - p)), Th * (hf * p + hr * (1.0f - p)));
    }
}

}  // namespace vehicle
