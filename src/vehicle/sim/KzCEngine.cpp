#include "vehicle/sim/KzCEngine.h"

#include "engine/math/Mathf.h"

#include <algorithm>
#include <cmath>

namespace vehicle {

namespace {
// The gross curve is flat to the third order just past peakRpm, so two neighbouring samples can
// differ by rounding alone; a rise smaller than this share of the value is not a rising curve.
constexpr float kRisingCurveTolerance = 1e-5f;
constexpr float kScanStep = 5.0f;                // rpm
constexpr float kLimitScanEnd = 25000.0f;        // rpm
constexpr float kLimitTorqueThreshold = 0.001f;  // N·m
}  // namespace

void KzCEngine::Settings::ApplyConstraints() {
    idleRpm = std::max(10.0f, idleRpm);
    peakRpm = std::max(idleRpm + 10.0f, peakRpm);
    maxRpm = std::max(peakRpm + 10.0f, maxRpm);
    idleRpmTorque = std::max(0.0f, idleRpmTorque);
    peakRpmTorque = std::max(0.0f, peakRpmTorque);
    inertia = std::max(0.1f, inertia);
    frictionTorque = std::max(0.0f, frictionTorque);
    rotationalFriction = std::max(0.0f, rotationalFriction);
    viscousFriction = std::max(0.0f, viscousFriction);
}

KzCEngine::KzCEngine() : settings(std::make_shared<Settings>()), clutchSettings(std::make_shared<ClutchSettings>()) {
    Initialize();
}

void KzCEngine::Initialize() {
    SetInputs(0);
    SetOutputs(1);
}

bool KzCEngine::CheckConnections() {
    m_output = OutputAt(0);
    return m_output != nullptr;
}

float KzCEngine::GetFrictionTorque(float rpm) const {
    const Settings& s = *settings;
    const float w = std::fabs(rpm) * RpmToW;
    const float v = w * s.viscousFriction;
    return s.frictionTorque + w * s.rotationalFriction + v * v;
}

float KzCEngine::GetMaxPowerTorque(float rpm) const {
    const Settings& s = *settings;
    const float r = std::fabs(rpm);
    float P;
    if (r < s.idleRpm) {
        const float x0 = 0.5f * s.idleRpm * s.stallBias;
        if (r < x0) return 0.0f;
        P = CommonTools::TangentLerp(x0, 0.0f, s.idleRpm, GetFrictionTorque(s.idleRpm) + s.idleRpmTorque, 0.0f,
                                     s.stallBias, r);
    } else if (r < s.peakRpm) {
        P = CommonTools::TangentLerp(s.idleRpm, GetFrictionTorque(s.idleRpm) + s.idleRpmTorque, s.peakRpm,
                                     GetFrictionTorque(s.peakRpm) + s.peakRpmTorque, s.idleRpmCurveBias,
                                     -s.peakRpmCurveBias, r);
    } else {
        P = CommonTools::TangentLerp(s.peakRpm, GetFrictionTorque(s.peakRpm) + s.peakRpmTorque, s.maxRpm,
                                     GetFrictionTorque(s.maxRpm), 0.0f, 1.0f, r);
    }
    return std::max(P, 0.0f);
}

float KzCEngine::CalculateTorque(float rpm, float throttle) const {
    const Settings& s = *settings;
    float P = GetMaxPowerTorque(rpm);
    float Fr = GetFrictionTorque(rpm);
    if (rpm < s.idleRpm) {
        if (!s.canStall) {
            P = GetMaxPowerTorque(s.idleRpm);
        } else if (Fr > P) {
            Fr += s.stalledFrictionTorque;
            P = 0.0f;
        }
    }
    return P * throttle - Fr;
}

float KzCEngine::CalculatePowerInKw(float rpm) const {
    return (GetMaxPowerTorque(rpm) - GetFrictionTorque(rpm)) * rpm * RpmToW * 0.001f;
}

void KzCEngine::GetEngineSpecifications(EngineSpecs& figures) const {
    const Settings& s = *settings;
    figures = EngineSpecs{};
    figures.idleRpm = s.idleRpm;
    figures.maxTorqueAtIdle = CalculateTorque(s.idleRpm, 1.0f);
    figures.frictionTorqueAtIdle = GetFrictionTorque(s.idleRpm);
    figures.stallRpm = -1.0f;

    for (float rpm = 0.0f; rpm < s.maxRpm; rpm += kScanStep) {
        const float n = CalculateTorque(rpm, 1.0f);
        const float p = CalculatePowerInKw(rpm);
        const float g = GetMaxPowerTorque(rpm);
        const float nNext = CalculateTorque(rpm + kScanStep, 1.0f);
        const float gNext = GetMaxPowerTorque(rpm + kScanStep);

        if (n < 0.0f && rpm > s.idleRpm) {
            figures.malformedTorque = true;
            break;
        }
        if (gNext - g > kRisingCurveTolerance * std::fabs(g) && rpm > s.peakRpm) {
            figures.malformedRawPower = true;
            break;
        }
        if (n > figures.maxTorqueAtPeak) {
            figures.peakRpm = rpm;
            figures.maxTorqueAtPeak = n;
            figures.frictionTorqueAtPeak = GetFrictionTorque(rpm);
        }
        if (p > figures.maxPowerInKw) {
            figures.maxPowerRpm = rpm;
            figures.maxPowerInKw = p;
            figures.maxPowerInHp = p * KwToHp;
        }
        if (nNext > 0.0f && figures.stallRpm < 0.0f) {
            figures.stallRpm = rpm;
            figures.frictionTorqueAtStall = GetFrictionTorque(rpm) + s.stalledFrictionTorque;
        }
    }

    figures.limitRpm = s.maxRpm;
    figures.frictionTorqueAtLimit = GetFrictionTorque(s.maxRpm);
    if (!figures.malformedTorque && !figures.malformedRawPower) {
        for (float rpm = s.maxRpm; rpm < kLimitScanEnd; rpm += kScanStep) {
            if (GetMaxPowerTorque(rpm) < kLimitTorqueThreshold) {
                figures.limitRpm = rpm;
                figures.frictionTorqueAtLimit = GetFrictionTorque(rpm);
                break;
            }
        }
    }
}

void KzCEngine::PreStep(const KzSolverTime& t) {
    const Settings& s = *settings;
    m_throttle = engine::Mathf::Clamp01(throttleInput);
    if (s.rpmLimiter && sensorRpm() > s.rpmLimiterMax && !m_rpmLimiterActive) {
        m_rpmLimiterActive = true;
        m_rpmLimiterTime = t.time;
    }
    if (m_rpmLimiterActive) {
        m_throttle = 0.0f;
        if (t.time - m_rpmLimiterTime >= s.rpmLimiterCutoffTime) m_rpmLimiterActive = false;
    }
}

void KzCEngine::GetState(State& S, const KzSolverTime&) {
    S.L = L;
    S.Lr = 0.0f;
}

void KzCEngine::SetSubstepState(const State& S, const KzSolverTime&) { L = S.L; }

void KzCEngine::EvaluateTorqueDownstream(const KzSolverTime& t) {
    const Settings& s = *settings;
    const ClutchSettings& cs = *clutchSettings;
    const float dt = t.deltaTime;

    // 1-3. Torque available from combustion, and friction.
    const float rpm = L / s.inertia * WToRpm;
    float Tavail = GetMaxPowerTorque(rpm);
    float Tf = GetFrictionTorque(rpm);
    m_sensorStalled = false;
    if (rpm < s.idleRpm) {
        if (!s.canStall) {
            Tavail = std::max(Tavail, GetMaxPowerTorque(s.idleRpm));
        } else if (Tf > Tavail) {
            m_sensorStalled = true;
            Tf += s.stalledFrictionTorque;
            Tavail = 0.0f;
            if (ignitionInput > 0) {
                const float noise = engine::Mathf::PerlinNoise(0.0f, t.time);
                Tavail = Tf + Tf * (2.0f * engine::Mathf::Clamp01(s.starterMotorBias) - 0.9f + noise);
            }
        }
    }
    if (ignitionInput < 0) Tavail = 0.0f;

    // 4-6. Idle control and combustion torque.
    float Ti;
    if (s.idleControl == IdleControlType::Active)
        Ti = std::max(0.0f, (s.idleRpm * RpmToW * s.inertia - L) / dt + GetFrictionTorque(s.idleRpm));
    else
        Ti = GetFrictionTorque(s.idleRpm);
    const float Tc = Tavail > Ti ? Ti + (Tavail - Ti) * m_throttle : Tavail;
    m_sensorLoad = Tavail != 0.0f ? Tc / Tavail : 0.0f;

    // 7. Friction on the crankshaft's own motion: it never reverses a crankshaft turning forward
    // within the sub-step, and brings one turning backwards to rest.
    const float Tfree = L > 0.0f ? std::max(-L / dt, -Tf) : -L / dt;

    // 9. Torque that makes both sides of the clutch turn together at the end of the sub-step:
    //   (L + dt·(Tc + Tfree − Tlock)) / I = (Lout + dt·(Tlock + damping·TrOut)) / Iout
    // solved for Tlock.
    const float Lout = m_output ? m_output->L : 0.0f;
    const float Iout = m_output ? m_output->I : 0.0f;
    const float TrOut = m_output ? m_output->Tr : 0.0f;
    const float Tlock =
        (Iout * (L + dt * (Tc + Tfree)) - s.inertia * (Lout + dt * damping * TrOut)) / (dt * (s.inertia + Iout));

    // 10. Clutch model. LockRatio and TorqueConverter pass a share of Tlock; that share is the
    // one per whole step (KzComponent::SubstepShare), so the clutch grips alike at any number of
    // sub-steps, and the lock sensor reports it as set.
    const float c = engine::Mathf::Clamp01(1.0f - clutchInput);
    float Tcl;
    float lockShare = -1.0f;  // the set share, for the sensor; < 0 for the torque-limited clutch
    switch (cs.type) {
        case ClutchType::LockRatio:
            lockShare = c;
            Tcl = Tlock * SubstepShare(c, t);
            break;
        case ClutchType::ClutchPack: {
            const float m = cs.maxTorqueTransfer * c;
            Tcl = engine::Mathf::Clamp(Tlock, -m, m);
            break;
        }
        case ClutchType::TorqueConverter: {
            const float outRpm = Iout > 0.0f ? Lout / Iout * WToRpm : 0.0f;
            const float x = std::max({std::fabs(rpm - outRpm), rpm, std::fabs(outRpm)});
            const float k = CommonTools::BiasedLerp(x / cs.lockRpm, cs.lockRatioBias, biasCtx);
            lockShare = std::min(k, c);
            Tcl = Tlock * SubstepShare(lockShare, t);
            break;
        }
        default: Tcl = 0.0f; break;
    }

    // 7-8 (end). The friction also holds a crankshaft it stops against the clutch's pull of this
    // sub-step (a forward pull only up to the friction torque). It is the pull of this sub-step, not
    // of the last step: fed back a step late, the friction answered its own torque, and a stalled
    // engine held by the brakes kept turning at a few rpm with torque circling through the clutch.
    // The lock torque above leaves the hold out, so a torque that only circles between a stopped
    // engine and braked wheels dies away.
    float Tfr = -L / dt + std::max(Tcl, -Tf);
    if (L > 0.0f) Tfr = std::max(Tfr, -Tf);
    m_sensorFlywheelTorque = Tc + Tfr;

    // 11. Results.
    T = Tc + Tfr - Tcl;
    if (m_output) m_output->outTd = Tcl;
    if (lockShare >= 0.0f)
        m_sensorClutchLock = Tlock != 0.0f ? lockShare : 0.0f;
    else
        m_sensorClutchLock = Tlock != 0.0f ? std::fabs(Tcl / Tlock) : 0.0f;
    Tr = T - Tc;
}

void KzCEngine::GetSubstepDerivative(Derivative& D, const KzSolverTime&) {
    D.T = T;
    D.Tr = Tr;
}

void KzCEngine::SetState(const State& S, const KzSolverTime& t) {
    L = S.L;
    Treaction = S.Lr / t.deltaTime;
}

}  // namespace vehicle
