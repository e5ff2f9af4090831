/*
 * Turns gear requests into a gear state in PreStep, then couples engine and drivetrain through
 * that state in the solver passes. PreStep settles the selector, the wanted gear and the neutral
 * gap or blend, working from the speeds and pedals of the moment. ComputeStateUpstream then
 * presents the load below to the input connection, and EvaluateTorqueDownstream sends clutch
 * torque down and sets T, the torque on the box's own shaft. The upstream pass must come first,
 * because in gear T is derived from what that pass wrote to the input. Both passes use the
 * connections remembered by CheckConnections.
 */
#include "vehicle/sim/KzCGearbox.h"

#include "engine/math/Mathf.h"
#include "vehicle/sim/CommonTools.h"

#include <utility>

namespace vehicle {

namespace {
constexpr int32_t Pos(KzCGearbox::AutomaticGear g) { return static_cast<int32_t>(g); }
}  // namespace

// The default settings let the box work before the vehicle shares its own object. The pointer is
// dereferenced without a test throughout, so it must never be null.
KzCGearbox::KzCGearbox() : settings(std::make_shared<Settings>()) { Initialize(); }

void KzCGearbox::Initialize() {
    SetInputs(1);
    SetOutputs(1);
}

bool KzCGearbox::CheckConnections() {
    m_input = InputAt(0);
    m_output = OutputAt(0);
    return m_input != nullptr && m_output != nullptr;
}

// Leaves the inputs and the shaft state alone, so a gear still requested in manualGearInput
// engages in the next PreStep of a manual box.
void KzCGearbox::Reset() {
    m_manualGear = 0;
    m_engaged = false;
    m_transition = false;
    m_lastEngagedTime = kNever;
    m_lastAutoShiftTime = kNever;
    m_lastTransitionTime = kNever;
    m_gearMode = AutomaticGear::M;
    m_automaticGear = 0;
}

// During an automatic blend this is still the gear the box had before the blend; m_automaticGear
// changes only when the blend ends. A manual box reports 0 for the whole shift time.
int32_t KzCGearbox::GetEngagedGear() const {
    if (settings->type == Type::Automatic) return m_automaticGear;
    return m_engaged ? m_manualGear : 0;
}

bool KzCGearbox::IsSwitchingGears() const {
    if (settings->type == Type::Automatic) return m_transition;
    // m_manualGear keeps the old gear while the box passes through neutral, which tells a running
    // shift from a chosen neutral, where it is 0.
    return m_manualGear != 0 && !m_engaged;
}

bool KzCGearbox::CanEngageParkMode() {
    if (m_gearMode == AutomaticGear::P || !settings->parkRequiresStopAndBrakes ||
        (engine::Mathf::Abs(stateVehicleSpeed) < 0.01f && stateVehicleBrakes > pedalHardPressThreshold))
        return true;
    automaticGearInput = Pos(m_gearMode);
    return false;
}

// Leaving park needs only the brake, not standstill, since the lock already holds the output.
bool KzCGearbox::CanDisengageParkMode() {
    if (m_gearMode != AutomaticGear::P || !settings->parkRequiresStopAndBrakes ||
        stateVehicleBrakes > pedalHardPressThreshold)
        return true;
    automaticGearInput = Pos(AutomaticGear::P);
    return false;
}

int32_t KzCGearbox::ForwardGearCount() const { return static_cast<int32_t>(settings->forwardGearRatios.size()); }
int32_t KzCGearbox::ReverseGearCount() const { return static_cast<int32_t>(settings->reverseGearRatios.size()); }

// Gears count from 1 but the list from 0, so gear 3 reads entry 2. The range test turns a gear
// outside the list into ratio 0, which the passes treat as neutral.
float KzCGearbox::ForwardRatio(int32_t gear) const {
    return gear >= 1 && gear <= ForwardGearCount() ? settings->forwardGearRatios[gear - 1] : 0.0f;
}

float KzCGearbox::GetGearRatio(int32_t gear) const {
    if (gear > 0) return ForwardRatio(gear);
    if (gear < 0 && -gear <= ReverseGearCount()) return settings->reverseGearRatios[-gear - 1];
    return 0.0f;
}

int32_t KzCGearbox::ClampGear(int32_t gear) const {
    if (gear > 0) return engine::Mathf::Min(gear, ForwardGearCount());
    if (gear < 0) return engine::Mathf::Max(gear, -ReverseGearCount());
    return 0;
}

// Zero and reverse gears become first, so D always asks for a forward gear; with an empty ratio
// list the result is 0, neutral.
int32_t KzCGearbox::ClampForwardGear(int32_t gear) const {
    if (gear <= 0) gear = 1;
    return engine::Mathf::Min(gear, ForwardGearCount());
}

int32_t KzCGearbox::ClampReverseGear(int32_t gear) const {
    if (gear >= 0) gear = -1;
    return engine::Mathf::Max(gear, -ReverseGearCount());
}

float KzCGearbox::InputRpm() const { return L / I * WToRpm; }

float KzCGearbox::OutputRpm() const {
    // Without a connection or inertia below there is no speed to divide out, so the output counts
    // as standing still.
    return m_output && m_output->I > 0.0f ? m_output->L / m_output->I * WToRpm : 0.0f;
}

// --- Per-step input processing ---

void KzCGearbox::PreStep(const KzSolverTime& t) {
    if (settings->type == Type::Automatic)
        PlanetaryProcessInput(t);
    else
        StandardProcessInput(t);
}

void KzCGearbox::StandardProcessInput(const KzSolverTime& t) {
    const Settings& s = *settings;

    // 1-2. Selector: M, or P where the manual box accepts it.
    if (!s.allowParkInManual) {
        m_gearMode = AutomaticGear::M;
    } else {
        // Both tests run only for a matching request because a refusal overwrites
        // automaticGearInput. Any position other than P means M in a manual box.
        if (automaticGearInput == Pos(AutomaticGear::P) && CanEngageParkMode()) m_gearMode = AutomaticGear::P;
        if (automaticGearInput != Pos(AutomaticGear::P) && CanDisengageParkMode()) m_gearMode = AutomaticGear::M;
    }
    automaticGearInput = Pos(m_gearMode);

    // 3-4. Requested gear.
    if (s.autoShift) DoAutoShiftLogic(t);
    const int32_t g = ClampGear(manualGearInput + gearShiftInput);
    gearShiftInput = 0;
    // Storing the clamped gear stops requests from piling up past the last one: in fifth of five,
    // another +1 stays at 5, and a later −1 gives fourth at once.
    manualGearInput = g;

    // 5. Every change between two gears passes through manualShiftTime of neutral. A request that
    // returns to the remembered gear before it engaged another one (a gear asked for and taken back
    // within the shift time) re-engages it once the shift time has passed: the box never stays
    // disengaged with its request met.
    if (g != m_manualGear) {
        if (m_engaged) {
            m_engaged = false;
            // This holds the time the old gear was released, not engaged. Going from second to
            // third at 10.0 s with a shift time of 0.25 s, third engages in the first step at or
            // after 10.25 s.
            m_lastEngagedTime = t.time;
            if (g == 0) m_manualGear = 0;
        } else if (g == 0) {
            m_manualGear = 0;
        } else if (t.time - m_lastEngagedTime >= s.manualShiftTime) {
            m_engaged = true;
            m_manualGear = g;
        }
    } else if (!m_engaged && g != 0 && t.time - m_lastEngagedTime >= s.manualShiftTime) {
        m_engaged = true;
    }

    // 6.
    if (m_engaged) m_ratio = GetGearRatio(m_manualGear);
}

void KzCGearbox::DoAutoShiftLogic(const KzSolverTime& t) {
    const Settings& s = *settings;
    const float now = t.time;
    const float in = InputRpm();
    const float out = OutputRpm();
    const int32_t g = manualGearInput;
    const float soft = pedalSoftPressThreshold;

    if (g == 0) {
        // Pulls away only with throttle, enough input speed and no backward roll beyond the
        // threshold. ShiftUp starts from gear 0, so a car already moving may go straight to a
        // higher gear.
        if (stateVehicleThrottle > soft && in > s.autoShiftFirstGearRpm && stateVehicleSpeed > -inverseSpeedThreshold) {
            ShiftUp(out);
            m_lastAutoShiftTime = now;
        }
        return;
    }
    // Waits for the running shift to end; otherwise the still unsettled shaft speed could trigger
    // another shift.
    if (!m_engaged) return;

    if (in > s.autoShiftUpRevs) {
        // With the defaults, up-shifts come at least 1.25 s after the last auto-shift (1.0 +
        // 0.25), so the shift itself does not use up the interval.
        if (stateVehicleThrottle > soft && g >= 1 && g < ForwardGearCount() &&
            now - m_lastAutoShiftTime >= s.autoShiftUpInterval + s.manualShiftTime &&
            !(g == 1 && stateVehicleSpeed <= s.auto2ndGearMinSpeed)) {
            ShiftUp(out);
            m_lastAutoShiftTime = now;
        }
    } else if (in < s.autoShiftDownRevs) {
        if (g >= 2 && now - m_lastAutoShiftTime >= s.autoShiftDownInterval + s.manualShiftTime) {
            // Below the second-gear speed the box drops straight to first instead of stepping
            // through the gears.
            if (stateVehicleSpeed < s.auto2ndGearMinSpeed)
                manualGearInput = 1;
            else
                ShiftDown(out);
            m_lastAutoShiftTime = now;
        }
        // Tests g, the gear at the start of the step, so a down-shift into first just requested
        // above cannot turn into neutral in the same step.
        if (in < s.autoShiftNeutralRpm) {
            if (g == 1 && (stateVehicleBrakes > soft || stateVehicleSpeed < -inverseSpeedThreshold))
                manualGearInput = 0;
            else if (g < 0 && (stateVehicleBrakes > soft || stateVehicleSpeed > inverseSpeedThreshold))
                manualGearInput = 0;
        }
    }
}

// Skips gears until the output speed would turn the input below the up-shift limit. With the
// default ratios and 2000 rpm at the output, first gives 7680, second 4700 and third 3060 rpm, so
// third is chosen from neutral.
void KzCGearbox::ShiftUp(float outRpm) {
    const float upRevs = settings->autoShiftUpRevs;
    for (;;) {
        if (manualGearInput >= ForwardGearCount()) break;
        manualGearInput += 1;
        if (ForwardRatio(manualGearInput) * outRpm < upRevs) break;
    }
}

// The mirror of ShiftUp, ending at first gear at the latest. From fifth at 1000 rpm output, fourth
// gives 1100, third 1530 and second 2350 rpm, the first value above 1900, so second is chosen.
void KzCGearbox::ShiftDown(float outRpm) {
    const float downRevs = settings->autoShiftDownRevs;
    for (;;) {
        if (manualGearInput - 1 <= 0) break;
        manualGearInput -= 1;
        if (ForwardRatio(manualGearInput) * outRpm > downRevs) break;
    }
}

void KzCGearbox::PlanetaryProcessInput(const KzSolverTime& t) {
    const Settings& s = *settings;
    const float now = t.time;
    const float e = now - m_lastTransitionTime;

    // 1. End of a blend.
    if (m_transition && e >= s.automaticTransitionTime) {
        m_transition = false;
        m_automaticGear = m_toGear;
        m_automaticRatio = GetGearRatio(m_toGear);
    }

    // 2. Selector.
    if (automaticGearInput == Pos(AutomaticGear::P)) {
        if (CanEngageParkMode() && m_gearMode != AutomaticGear::P) {
            if (m_transition) return;  // park waits for the running blend to end
            m_gearMode = AutomaticGear::P;
            m_automaticGear = 0;
            m_lastTransitionTime = now;
        }
    } else if (CanDisengageParkMode()) {
        if (automaticGearInput < 0) {
            automaticGearInput = Pos(AutomaticGear::M);
            m_gearMode = AutomaticGear::M;
        }
        if (automaticGearInput > Pos(AutomaticGear::L)) automaticGearInput = Pos(AutomaticGear::L);
        const float v = stateVehicleSpeed;
        // A position refused for speed leaves m_gearMode unchanged and the request standing: R
        // asked for at 3 m/s takes effect once the speed falls below 0.5 m/s.
        switch (static_cast<AutomaticGear>(automaticGearInput)) {
            case AutomaticGear::R:
                if (v < inverseSpeedThreshold) m_gearMode = AutomaticGear::R;
                break;
            case AutomaticGear::D:
                if (v > -inverseSpeedThreshold) m_gearMode = AutomaticGear::D;
                break;
            case AutomaticGear::L:
                if (v > -inverseSpeedThreshold && v < s.auto2ndGearMinSpeed) m_gearMode = AutomaticGear::L;
                break;
            case AutomaticGear::N: m_gearMode = AutomaticGear::N; break;
            case AutomaticGear::M: m_gearMode = AutomaticGear::M; break;
            default: break;
        }
    }

    // 3. No decision during a blend, except taking it back when the selector asks again for the
    // direction the blend leaves (a brake tap that selected R, then the throttle selecting D).
    if (m_transition) {
        const int32_t dir = SelectorDirection(m_gearMode);
        // The swap makes the from-gear point the other way, so the same selector position cannot
        // reverse the blend again in the next step.
        if (dir != 0 && GearDirection(m_fromGear) == dir && GearDirection(m_toGear) == -dir) ReverseBlend(now);
        return;
    }

    // 4. Target gear.
    const int32_t a = m_automaticGear;
    const int32_t sh = gearShiftInput;
    int32_t b;
    switch (m_gearMode) {
        case AutomaticGear::M: b = ClampGear(a + sh); break;
        case AutomaticGear::R: b = ClampReverseGear(sh + (a < 0 ? a : -1)); break;
        case AutomaticGear::D: b = ClampForwardGear(DoAutomaticGearSelection(a) + sh); break;
        case AutomaticGear::L: b = 1; break;
        case AutomaticGear::P:
        case AutomaticGear::N:
        default: b = 0; break;
    }

    // 5. The pause after a blend holds back shifts within one direction only: a change into or out
    // of neutral, or between forward and reverse, is taken at once.
    const bool withinDirection = b != a && a != 0 && b != 0 && (a > 0) == (b > 0);
    // Counted from the start of the blend, hence the sum: 0.5 + 1.0 = 1.5 s by default. Returning
    // here keeps gearShiftInput, so a shift asked for during the pause is still considered
    // afterwards.
    if (e < s.automaticTransitionTime + s.automaticShiftInterval && (b == a || withinDirection)) return;
    gearShiftInput = 0;
    if (b == a) return;
    m_fromGear = a;
    m_toGear = b;
    // Ratios are captured once, so a settings change cannot make a running blend jump. A neutral
    // side keeps a stale ratio, which is why the passes test the gear number first.
    if (a != 0) m_fromRatio = GetGearRatio(a);
    if (b != 0) m_toRatio = GetGearRatio(b);
    m_transition = true;
    m_lastTransitionTime = now;
}

int32_t KzCGearbox::SelectorDirection(AutomaticGear position) {
    switch (position) {
        case AutomaticGear::R: return -1;
        case AutomaticGear::D:
        case AutomaticGear::L: return 1;
        default: return 0;  // M follows the requested gear; P and N have none
    }
}

int32_t KzCGearbox::GearDirection(int32_t gear) { return gear > 0 ? 1 : (gear < 0 ? -1 : 0); }

void KzCGearbox::ReverseBlend(float now) {
    // The blend runs back from where it is: the values stay continuous, and the way back takes as
    // long as the way so far.
    const float T = settings->automaticTransitionTime;
    const float f = engine::Mathf::Clamp01((now - m_lastTransitionTime) / T);
    std::swap(m_fromGear, m_toGear);
    std::swap(m_fromRatio, m_toRatio);
    // Backdating the start gives the mirrored blend factor. After 0.2 s of a 0.5 s blend f is 0.4;
    // the start moves to 0.3 s ago, the factor becomes 0.6 with the ends swapped, and 0.2 s
    // remain.
    m_lastTransitionTime = now - (1.0f - f) * T;
}

int32_t KzCGearbox::DoAutomaticGearSelection(int32_t currentGear) const {
    const Settings& s = *settings;
    const float in = InputRpm();
    const float out = OutputRpm();
    const int32_t n = ForwardGearCount();

    if (stateVehicleSpeed < s.auto2ndGearMinSpeed) return 1;
    if (in > s.automaticGearUpRevs) {
        // With the pedal released, high revs are engine braking and the gear is held.
        if (stateVehicleThrottle <= pedalSoftPressThreshold) return currentGear;
        for (int32_t h = engine::Mathf::Max(currentGear + 1, 1); h <= n; ++h) {
            if (ForwardRatio(h) * out < s.automaticGearUpRevs) return h;
        }
        return currentGear >= n ? currentGear : n;
    }
    if (in < s.automaticGearDownRevs) {
        if (currentGear < 2) return currentGear;
        for (int32_t h = currentGear - 1; h >= 1; --h) {
            if (ForwardRatio(h) * out > s.automaticGearDownRevs) return h;
        }
        return 1;
    }
    // The gap between the two limits prevents hunting: first to second at 3500 rpm lands near 2142
    // rpm (3500 · 2.35 / 3.84), still above the down-shift limit of 1900.
    return currentGear;
}

// --- State ---

void KzCGearbox::GetState(State& S, const KzSolverTime&) { S.L = L; }
void KzCGearbox::SetSubstepState(const State& S, const KzSolverTime&) { L = S.L; }
// T is set only by EvaluateTorqueDownstream, which must have run for this sub-step.
void KzCGearbox::GetSubstepDerivative(Derivative& D, const KzSolverTime&) { D.T = T; }
void KzCGearbox::SetState(const State& S, const KzSolverTime&) { L = S.L; }

// --- Upstream and downstream passes ---

KzCGearbox::Upstream KzCGearbox::GearUpstream(float ratio) const {
    // A zero ratio cannot be reflected upstream; such a gear acts as neutral.
    if (ratio == 0.0f || !m_output) return {L, I, 0.0f};
    const float x = 1.0f / ratio;
    return {x * m_output->L, x * x * m_output->I, x * m_output->Tr};
}

float KzCGearbox::TrackingTorque(const KzSolverTime& t) const {
    // The torque that brings the own shaft to the speed the drivetrain below imposes on the input
    // (L_in / I_in) within the sub-step: L + dt·T = I · L_in / I_in.
    const float Iin = m_input->I;
    // For I = 0.001, an imposed 200 rad/s, L = 0.1 and a sub-step of 0.01 s, the torque is (0.2 −
    // 0.1) / 0.01 = 10 N·m.
    return Iin > 0.0f ? (I * m_input->L / Iin - L) / t.deltaTime : 0.0f;
}

float KzCGearbox::BlendFactor(const KzSolverTime& t) const {
    return engine::Mathf::Clamp01((t.time - m_lastTransitionTime) / settings->automaticTransitionTime);
}

void KzCGearbox::ComputeStateUpstream(const KzSolverTime& t) {
    if (!m_input) return;
    // Park comes before the gearbox type because both kinds share the lock, and it overrides
    // whatever gear is set.
    if (m_gearMode == AutomaticGear::P)
        ComputeParkLockState();
    else if (settings->type == Type::Automatic)
        PlanetaryComputeState(t);
    else
        StandardComputeState();
}

void KzCGearbox::EvaluateTorqueDownstream(const KzSolverTime& t) {
    if (!m_input || !m_output) return;
    if (m_gearMode == AutomaticGear::P)
        EvaluateParkLockTorque(t);
    else if (settings->type == Type::Automatic)
        PlanetaryEvaluateTorque(t);
    else
        StandardEvaluateTorque(t);
}

void KzCGearbox::ComputeParkLockState() {
    m_input->L = L;
    m_input->I = I;
    m_input->Tr = 0.0f;
}

void KzCGearbox::EvaluateParkLockTorque(const KzSolverTime& t) {
    // Removes the output's whole momentum within one sub-step and cancels most of the reaction
    // torque: L = 2, Tr = 10 and 0.01 s give −200 − 9.5 = −209.5 N·m. The input shaft is cut off
    // and spins freely under the clutch torque.
    m_output->outTd = -m_output->L / t.deltaTime - m_output->Tr * damping;
    T = m_input->outTd;
}

void KzCGearbox::StandardComputeState() {
    const Upstream u = GearUpstream(m_engaged ? m_ratio : 0.0f);
    m_input->L = u.L;
    m_input->I = u.I;
    m_input->Tr = u.Tr;
}

void KzCGearbox::StandardEvaluateTorque(const KzSolverTime& t) {
    if (m_engaged && m_ratio != 0.0f) {
        // The full clutch torque goes down, 100 N·m becoming 384 in a 3.84 gear. The own shaft's
        // tracking torque is not taken from it.
        m_output->outTd = m_input->outTd * m_ratio;
        T = TrackingTorque(t);
    } else {
        m_output->outTd = 0.0f;
        T = m_input->outTd;
    }
}

void KzCGearbox::PlanetaryComputeState(const KzSolverTime& t) {
    Upstream u;
    if (!m_transition) {
        u = GearUpstream(m_automaticGear != 0 ? m_automaticRatio : 0.0f);
    } else {
        const Upstream a = GearUpstream(m_fromGear != 0 ? m_fromRatio : 0.0f);
        const Upstream b = GearUpstream(m_toGear != 0 ? m_toRatio : 0.0f);
        const float f = BlendFactor(t);
        // Momentum and inertia are blended separately, so the input speed is not the mean of both
        // gears. With L = 10 and I = 1 below, ratios 2 and 1 give 20 and 10 rad/s, but halfway 7.5
        // / 0.625 = 12 rad/s.
        u = {CommonTools::FastLerp(a.L, b.L, f), CommonTools::FastLerp(a.I, b.I, f),
             CommonTools::FastLerp(a.Tr, b.Tr, f)};
    }
    m_input->L = u.L;
    m_input->I = u.I;
    m_input->Tr = u.Tr;
}

void KzCGearbox::PlanetaryEvaluateTorque(const KzSolverTime& t) {
    const float clutch = m_input->outTd;
    if (!m_transition) {
        const float r = m_automaticGear != 0 ? m_automaticRatio : 0.0f;
        if (r != 0.0f) {
            m_output->outTd = clutch * r;
            T = TrackingTorque(t);
        } else {
            m_output->outTd = 0.0f;
            T = clutch;
        }
        return;
    }
    const float ra = m_fromGear != 0 ? m_fromRatio : 0.0f;
    const float rb = m_toGear != 0 ? m_toRatio : 0.0f;
    const float f = BlendFactor(t);
    // Halfway from 3.84 to 2.35, a clutch torque of 100 N·m gives 309.5 N·m. A neutral side counts
    // as 0, so drive fades in or out.
    m_output->outTd = CommonTools::FastLerp(clutch * ra, clutch * rb, f);
    const float tracking = TrackingTorque(t);
    // A neutral side lets the clutch spin the shaft, a geared side makes it track the drivetrain;
    // blending the two avoids a jump in T at either end.
    const float Ta = ra != 0.0f ? tracking : clutch;
    const float Tb = rb != 0.0f ? tracking : clutch;
    T = CommonTools::FastLerp(Ta, Tb, f);
}

}  // namespace vehicle
