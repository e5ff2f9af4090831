#include "SoakRun.h"

#include "engine/core/CommandLine.h"
#include "engine/core/GameObject.h"
#include "engine/core/RunReport.h"
#include "engine/input/KeyCode.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "game/proving/ProvingGround.h"
#include "game/proving/ScenarioRunner.h"
#include "game/proving/TestCar.h"
#include "vehicle/components/KzGravity.h"
#include "vehicle/components/KzStandardInput.h"
#include "vehicle/components/KzVehicleController.h"
#include "vehicle/components/KzWheelCollider.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace game::soak {

using engine::KeyCode;
using engine::Mathf;
using engine::PadAxis;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;
using vehicle::KzComponent;
using vehicle::KzDChannel;
using vehicle::KzDStdInput;
using vehicle::KzDVehicle;

namespace {

constexpr std::size_t kMaxViolations = 20;  // the run stops once this many are kept
constexpr double kFrameTime = 1.0 / 60.0;   // the window driver's usual frame
constexpr float kPerFrame = static_cast<float>(kFrameTime);

bool Finite(float v) { return std::isfinite(v); }
bool Finite(const Vector2& v) { return Finite(v.x) && Finite(v.y); }
bool Finite(const Vector3& v) { return Finite(v.x) && Finite(v.y) && Finite(v.z); }

std::string Format(const char* fmt, double a, double b = 0.0, double c = 0.0) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, fmt, a, b, c);
    return buffer;
}

std::string Show(const Vector3& v) { return Format("(%g, %g, %g)", v.x, v.y, v.z); }

}  // namespace

// --- SoakRandom ---------------------------------------------------------------------------------

std::uint64_t SoakRandom::Next() {
    std::uint64_t z = (m_state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

float SoakRandom::Range(float lo, float hi) {
    const float unit = static_cast<float>(Next() >> 40) / 16777216.0f;  // 24 bits: [0, 1)
    return lo + (hi - lo) * unit;
}

int SoakRandom::Range(int lo, int hiExclusive) {
    if (hiExclusive <= lo) return lo;
    return lo + static_cast<int>(Next() % static_cast<std::uint64_t>(hiExclusive - lo));
}

// --- SoakBounds ---------------------------------------------------------------------------------

SoakBounds SoakBounds::For(const vehicle::KzVehicleController& car, const engine::Rigidbody& body) {
    SoakBounds b;
    // Speed: the car's top speed on the flat is about 55 m/s (the accel scenario); the largest kick
    // adds 5 m/s and a car moved to another place starts at 25 m/s at most; falling from the
    // highest ground (the 15 m hill) plus a 10 m launch adds √(2·9.81·25) ≈ 22 m/s. 100 m/s
    // leaves room for all of them at once and still catches any force that runs away.
    b.maxSpeed = 100.0f;
    // Body spin: the flips add at most 8 rad/s and the hardest blow seen in an hour (the car
    // striking the wall at about 30 m/s) gave 22 rad/s; 35 rad/s stays clearly below the physics
    // world's cap (the body's maxAngularVelocity, 50), so a runaway force shows before the cap
    // hides it.
    b.maxBodySpin = Mathf::Min(35.0f, body.maxAngularVelocity * 1.001f);
    // Wheel spin: a wheel is turned by the ground (|w| ≤ speed / radius) or by the engine (at most
    // maxRpm through the highest gear and the final drive); an open or viscous differential lets
    // one wheel spin at up to twice the carrier's speed while the other stands.
    float minRadius = 1e9f;
    for (const auto& w : car.wheels()) minRadius = Mathf::Min(minRadius, w->radius);
    const float engineW = car.engine->maxRpm * KzComponent::RpmToW;
    float minRatio = 1e9f, maxRatio = 0.0f;
    for (float r : car.gearbox->forwardGearRatios) {
        minRatio = Mathf::Min(minRatio, std::fabs(r));
        maxRatio = Mathf::Max(maxRatio, std::fabs(r));
    }
    for (float r : car.gearbox->reverseGearRatios) maxRatio = Mathf::Max(maxRatio, std::fabs(r));
    const float finalDrive = std::fabs(car.differential->gearRatio);
    const float byEngine = engineW / (minRatio * finalDrive);
    const float byGround = b.maxSpeed / minRadius;
    b.maxWheelSpin = 2.0f * Mathf::Max(byEngine, byGround);
    // Engine: beyond maxRpm its own torque is negative, so only the wheels can drive it faster,
    // through the clutch and the lowest gear: at most the ground-driven wheel spin × the largest
    // ratio × the final drive.
    b.maxEngineRpm = Mathf::Max(car.engine->maxRpm, byGround * maxRatio * finalDrive * KzComponent::WToRpm);
    // Tyre grip: the friction curve's highest coefficient (the sideways force is not smoothed over
    // time on this car, so no step's force runs ahead of its load).
    const auto& curve = car.tireFriction->settings;
    b.maxFriction = Mathf::Max(curve.peak.y, Mathf::Max(curve.adherent.y, curve.limit.y));
    // Height: the ground's top is at 0 everywhere and the body box sits 0.25 m above the origin,
    // so an origin 0.6 m below it has sunk into or passed through the ground. The highest ground
    // is the 15 m hill; flips lift the car a few metres and the ramp about 5 m more.
    b.minHeight = -0.6f;
    b.maxHeight = 60.0f;
    b.quaternionSlack = 1e-3f;
    return b;
}

// --- SoakStats ----------------------------------------------------------------------------------

std::string SoakStats::Summary() const {
    std::string s;
    s += Format("%.0f s simulated in %.2f s wall (%.0f× real time), ", simSeconds, wallSeconds,
                wallSeconds > 0 ? simSeconds / wallSeconds : 0.0);
    s += Format("%.0f steps, %.0f frames, ", static_cast<double>(steps), static_cast<double>(frames));
    s += Format("%.1f km driven, %.0f s without ground contact, %.0f s on the roof or side\n", distance / 1000.0,
                airborneSeconds, lyingSeconds);
    s += Format("  resets %.0f, flips %.0f, roof landings %.0f, ", resets, flips, roofLandings);
    s += Format("bumps %.0f, kicks %.0f, moves %.0f, ", bumps, kicks, moves);
    s += Format("gear keys %.0f, gears %.0f..%.0f\n", gearKeys, minGear, maxGear);
    s += Format("  max speed %.1f m/s, body spin %.1f rad/s, wheel spin %.1f rad/s, ", maxSpeed, maxBodySpin,
                maxWheelSpin);
    s += Format("engine %.0f rpm, tyre force %.3f × μ·load, ", maxEngineRpm, maxGripUse);
    s += Format("height %.2f..%.2f m", minHeight, maxHeight);
    return s;
}

// --- The checker: after every physics step ------------------------------------------------------

class SoakRun::Checker final : public engine::EngineSystem {
public:
    explicit Checker(SoakRun& run) : m_run(run) {}

    // A reset is asked in Update (step 4) and carried out by the next FixedUpdate, so a reset
    // pending at the start of a frame is one that the coming steps must carry out, from the pose
    // the body has now.
    void BeginFrame() override {
        if (!m_run.m_input->resetPending()) return;
        m_expectReset = true;
        m_resetFrom = m_run.m_body->position();
        m_resetForward = m_run.m_body->rotation() * Vector3::forward();
    }

    // After every FixedUpdate of a step, before the physics world steps (this system's order is
    // below the world's): a reset carried out in this step left the body upright with its heading,
    // 1.6 m higher, at rest.
    void FixedStep(float) override {
        SoakRun& r = m_run;
        if (!m_expectReset || r.m_input->resetPending()) return;
        m_expectReset = false;
        ++r.m_stats.resets;
        const engine::Rigidbody& body = *r.m_body;
        const Quaternion q = body.rotation();
        const Vector3 up = q * Vector3::up(), forward = q * Vector3::forward();
        const Vector3 rise = body.position() - m_resetFrom;
        bool ok = up.y >= 0.9999f && body.velocity() == Vector3::zero() && body.angularVelocity() == Vector3::zero() &&
                  Vector3::Distance(rise, Vector3::up() * 1.6f) < 1e-3f;
        // The heading is kept (it is undefined for a car standing on its nose or tail).
        const Vector3 flat(m_resetForward.x, 0.0f, m_resetForward.z);
        if (flat.magnitude() > 0.1f)
            ok = ok && std::fabs(Mathf::DeltaAngle(Vector3::Heading(flat), Vector3::Heading(forward))) < 0.1f;
        if (!ok && r.m_violations.size() < kMaxViolations)
            r.m_violations.push_back(
                Format("t = %.2f s: ", r.m_engine.time().fixedTime) +
                "the reset did not put the car upright with its heading, 1.6 m higher, at rest: up " + Show(up) +
                ", forward " + Show(forward) + " (was " + Show(m_resetForward) + "), rise " + Show(rise) +
                ", velocity " + Show(body.velocity()) + ", spin " + Show(body.angularVelocity()));
    }

    void AfterFixedStep() override {
        SoakRun& r = m_run;
        const engine::Rigidbody& body = *r.m_body;
        const vehicle::KzVehicleController& car = *r.m_vehicle;
        SoakStats& s = r.m_stats;
        ++s.steps;
        const double t = r.m_engine.time().fixedTime;
        auto report = [&](const std::string& what) {
            if (r.m_violations.size() < kMaxViolations) r.m_violations.push_back(Format("t = %.2f s: ", t) + what);
        };

        for (const std::string& v : Check(car, body, r.m_bounds)) report(v);

        const float dt = static_cast<float>(r.m_engine.time().fixedDeltaTime);
        const float speed = body.velocity().magnitude();
        s.maxSpeed = Mathf::Max(s.maxSpeed, speed);
        s.maxBodySpin = Mathf::Max(s.maxBodySpin, body.angularVelocity().magnitude());
        s.distance += static_cast<double>(speed * dt);
        s.minHeight = Mathf::Min(s.minHeight, body.position().y);
        s.maxHeight = Mathf::Max(s.maxHeight, body.position().y);
        bool anyGrounded = false;
        for (const auto& ws : car.wheelsState()) {
            s.maxWheelSpin = Mathf::Max(s.maxWheelSpin, std::fabs(ws.angularVelocity));
            if (ws.downForce > 1.0f)
                s.maxGripUse =
                    Mathf::Max(s.maxGripUse, ws.tireForce.magnitude() / (r.m_bounds.maxFriction * ws.downForce));
            anyGrounded = anyGrounded || ws.grounded;
        }
        if (!anyGrounded) s.airborneSeconds += dt;
        if ((body.rotation() * Vector3::up()).y < 0.3f) s.lyingSeconds += dt;
        if (const auto* e = car.engineBlock()) s.maxEngineRpm = Mathf::Max(s.maxEngineRpm, std::fabs(e->sensorRpm()));
        const int gear = car.data.Get(KzDChannel::Vehicle, KzDVehicle::GearboxGear);
        s.minGear = std::min(s.minGear, gear);
        s.maxGear = std::max(s.maxGear, gear);
    }

private:
    SoakRun& m_run;
    bool m_expectReset = false;
    Vector3 m_resetFrom, m_resetForward;
};

std::vector<std::string> SoakRun::Check(const vehicle::KzVehicleController& car, const engine::Rigidbody& body,
                                        const SoakBounds& b) {
    std::vector<std::string> out;
    const Vector3 p = body.position(), v = body.velocity(), w = body.angularVelocity();
    const Quaternion q = body.rotation();
    if (!Finite(p)) out.push_back("position " + Show(p));
    if (!Finite(v)) out.push_back("velocity " + Show(v));
    if (!Finite(w)) out.push_back("angular velocity " + Show(w));
    const float qn = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (!(std::fabs(qn - 1.0f) <= b.quaternionSlack))
        out.push_back(Format("rotation (%g, %g, %g", q.x, q.y, q.z) + Format(", %g) of length %g", q.w, qn));
    if (!(v.magnitude() <= b.maxSpeed)) out.push_back(Format("speed %g m/s above %g", v.magnitude(), b.maxSpeed));
    if (!(w.magnitude() <= b.maxBodySpin))
        out.push_back(Format("body spin %g rad/s above %g", w.magnitude(), b.maxBodySpin));
    if (!(p.y >= b.minHeight && p.y <= b.maxHeight))
        out.push_back(Format("height %g m outside %g..%g", p.y, b.minHeight, b.maxHeight));

    const float maxLoad = body.mass * car.gravityRef();
    const auto& states = car.wheelsState();
    for (std::size_t i = 0; i < states.size(); ++i) {
        const auto& ws = states[i];
        const std::string wheel = "wheel " + std::to_string(i) + ": ";
        if (!(std::fabs(ws.angularVelocity) <= b.maxWheelSpin))
            out.push_back(wheel + Format("spin %g rad/s outside ±%g", ws.angularVelocity, b.maxWheelSpin));
        // A tyre never pushes harder than its grip (the friction curve's highest coefficient × its
        // load; a wheel in the air carries nothing and pushes nothing).
        const float grip = b.maxFriction * Mathf::Max(0.0f, ws.downForce) * 1.01f + 1.0f;
        if (!Finite(ws.tireForce) || !(ws.tireForce.magnitude() <= grip))
            out.push_back(wheel +
                          Format("tyre force (%g, %g) N beyond its grip %g N", ws.tireForce.x, ws.tireForce.y, grip));
        if (!(ws.downForce >= 0.0f && ws.downForce <= maxLoad * 1.001f))
            out.push_back(wheel + Format("load %g N outside 0..%g", ws.downForce, maxLoad));
        const bool finite = Finite(ws.contactDepth) && Finite(ws.suspensionCompression) && Finite(ws.wheelVelocity) &&
                            Finite(ws.localWheelVelocity) && Finite(ws.externalTireForce) && Finite(ws.surfaceForce) &&
                            Finite(ws.reactionTorque) && Finite(ws.driveTorque) && Finite(ws.brakeTorque) &&
                            Finite(ws.lastTireForce);
        if (!finite)
            out.push_back(wheel + Format("a contact value is not finite (depth %g, velocity (%g, %g))", ws.contactDepth,
                                         ws.localWheelVelocity.x, ws.localWheelVelocity.y));
        if (ws.grounded && (!Finite(ws.hit.point) || !Finite(ws.hit.normal) || !Finite(ws.hit.force)))
            out.push_back(wheel + "the ground hit is not finite: point " + Show(ws.hit.point) + ", normal " +
                          Show(ws.hit.normal));
    }

    // The drivetrain: every block's integrated state, the engine and the gearbox.
    const vehicle::KzSolverTime clock{};
    for (vehicle::KzComponent* block : car.solver().components()) {
        KzComponent::State st;
        block->GetState(st, clock);
        if (!Finite(st.L) || !Finite(st.P) || !Finite(st.Lr))
            out.push_back("drivetrain block " + std::string(block->ClassName()) +
                          Format(": state L %g, P (%g, %g)", st.L, st.P.x, st.P.y));
    }
    if (const auto* e = car.engineBlock()) {
        const float rpm = e->sensorRpm();
        if (!(std::fabs(rpm) <= b.maxEngineRpm) || !Finite(e->T) || !Finite(e->Treaction))
            out.push_back(Format("engine at %g rpm (bound ±%g), torque %g N·m", rpm, b.maxEngineRpm, e->T));
    }
    if (const auto* g = car.gearboxBlock()) {
        const int gear = g->sensorEngagedGear();
        const int forward = static_cast<int>(car.gearbox->forwardGearRatios.size());
        const int reverse = static_cast<int>(car.gearbox->reverseGearRatios.size());
        if (gear < -reverse || gear > forward || !Finite(g->L))
            out.push_back(Format("gearbox in gear %g (range %g..%g)", gear, -reverse, forward));
    }
    return out;
}

// --- The driver ---------------------------------------------------------------------------------

struct SoakRun::Driver {
    enum class Kind { Cruise, Sprint, Turn, Brake, HandbrakeTurn, Coast, Clutch, Slalom, Count };
    Kind kind = Kind::Coast;
    double until = 0.0;  ///< End of the manoeuvre (s of game time)
    bool pad = true;     ///< Stick and triggers, else the arrow keys
    float steer = 0.0f, pedal = 0.0f, clutch = 0.0f, period = 2.0f;
    bool handbrake = false;
    struct Tap {
        KeyCode key;
        std::int64_t releaseFrame;
    };
    std::vector<Tap> taps;    ///< Keys held for a few frames
    double roofSince = -1.0;  ///< Upside down since (s), < 0 when not
    double lockedSince = -1.0, offSince = -1.0;
    double lastMove = 0.0;
    int stillFrames = 0;
};

SoakRun::SoakRun(const SoakOptions& options)
    : m_options(options), m_engine(engine::Engine::Options{static_cast<std::uint32_t>(options.seed), {}}),
      m_headless(m_engine, kFrameTime), m_random(options.seed), m_driver(std::make_unique<Driver>()) {
    engine::Physics::Install(m_engine);
    engine::RunReport::Clear();
    engine::CommandLine::Clear();
    RegisterProvingScenes();
    ProvingGround::BuildSite();
    const ProvingGround::Pose start = ProvingGround::LaneStart();
    TestCar::Options car;  // with KzStandardInput: the soak drives it through the input
    m_car = TestCar::Spawn(car, start.position, start.rotation);
    vehicle::KzGravity::ConfigureRigidbodies();
    m_vehicle = m_car->GetComponent<vehicle::KzVehicleController>();
    m_input = m_car->GetComponent<vehicle::KzStandardInput>();
    m_body = m_car->GetComponent<engine::Rigidbody>();
    if (options.automaticGearbox) m_vehicle->gearbox->type = vehicle::KzCGearbox::Type::Automatic;
    m_bounds = SoakBounds::For(*m_vehicle, *m_body);
    m_checker = std::make_unique<Checker>(*this);
    m_engine.AddSystem(*m_checker, -1000);  // before the physics world (see Checker)
    m_headless.SetInputScript([this](std::int64_t frame, engine::InputState& in) { Input(frame, in); });
}

SoakRun::~SoakRun() { m_engine.RemoveSystem(*m_checker); }

void SoakRun::Run(double simSeconds) {
    const auto wallStart = std::chrono::steady_clock::now();
    const double end = m_engine.time().time + simSeconds;
    while (m_engine.time().time + 1e-9 < end && m_violations.empty()) {
        m_headless.RunFrame();
        ++m_stats.frames;
        Disturb();
    }
    m_stats.simSeconds = m_engine.time().time;
    m_stats.wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
}

std::string SoakRun::StateHash() const { return ScenarioRunner::StateHashOfScene(); }

void SoakRun::Input(std::int64_t frame, engine::InputState& in) {
    Driver& d = *m_driver;
    SoakRandom& rnd = m_random;
    const double t = m_engine.time().time;

    // Keys tapped earlier come up when their time is over.
    for (auto it = d.taps.begin(); it != d.taps.end();) {
        if (frame >= it->releaseFrame) {
            in.SetKey(it->key, false);
            it = d.taps.erase(it);
        } else {
            ++it;
        }
    }
    auto held = [&d](KeyCode k) {
        return std::any_of(d.taps.begin(), d.taps.end(), [k](const Driver::Tap& tap) { return tap.key == k; });
    };
    auto tap = [&](KeyCode k, int frames) {
        if (held(k)) return;
        in.SetKey(k, true);
        d.taps.push_back({k, frame + frames});
    };

    // A new manoeuvre when the last one is over.
    if (t >= d.until) {
        d.kind = static_cast<Driver::Kind>(rnd.Range(0, static_cast<int>(Driver::Kind::Count)));
        d.pad = rnd.Chance(0.7f);
        d.handbrake = false;
        d.clutch = 0.0f;
        d.steer = rnd.Range(-0.3f, 0.3f);
        float length = rnd.Range(1.0f, 6.0f);
        switch (d.kind) {
            case Driver::Kind::Cruise:
                d.pedal = rnd.Range(0.2f, 1.0f);
                length = rnd.Range(2.0f, 10.0f);
                break;
            case Driver::Kind::Sprint:
                d.pedal = 1.0f;
                d.steer = 0.0f;
                length = rnd.Range(2.0f, 8.0f);
                break;
            case Driver::Kind::Turn:
                d.pedal = rnd.Range(0.3f, 1.0f);
                d.steer = rnd.Range(0.5f, 1.0f) * (rnd.Chance(0.5f) ? 1.0f : -1.0f);
                break;
            case Driver::Kind::Brake:
                d.pedal = rnd.Range(-1.0f, -0.3f);
                length = rnd.Range(1.0f, 4.0f);
                break;
            case Driver::Kind::HandbrakeTurn:
                d.pedal = rnd.Range(0.6f, 1.0f);
                d.steer = rnd.Chance(0.5f) ? 1.0f : -1.0f;
                d.handbrake = true;
                length = rnd.Range(0.5f, 2.0f);
                break;
            case Driver::Kind::Coast: d.pedal = 0.0f; break;
            case Driver::Kind::Clutch:
                d.pedal = rnd.Range(-0.5f, 1.0f);
                d.clutch = rnd.Range(0.3f, 1.0f);
                length = rnd.Range(1.0f, 3.0f);
                break;
            case Driver::Kind::Slalom:
                d.pedal = rnd.Range(0.5f, 1.0f);
                d.period = rnd.Range(1.0f, 4.0f);
                length = rnd.Range(3.0f, 10.0f);
                break;
            case Driver::Kind::Count: break;
        }
        d.until = t + length;
    }
    float steer = d.steer;
    if (d.kind == Driver::Kind::Slalom) steer = std::sin(static_cast<float>(t) * 2.0f * Mathf::PI / d.period);

    // The pedals and the wheel: on the pad, or on the arrow keys (digital, smoothed by the axes).
    in.SetPadAxis(PadAxis::LeftX, d.pad ? steer : 0.0f);
    in.SetPadAxis(PadAxis::LeftY, d.pad ? d.pedal : 0.0f);
    in.SetPadAxis(PadAxis::RightTrigger, d.clutch);
    in.SetKey(KeyCode::RightArrow, !d.pad && steer > 0.3f);
    in.SetKey(KeyCode::LeftArrow, !d.pad && steer < -0.3f);
    in.SetKey(KeyCode::UpArrow, !d.pad && d.pedal > 0.3f);
    in.SetKey(KeyCode::DownArrow, !d.pad && d.pedal < -0.3f);
    if (!held(KeyCode::Space)) in.SetKey(KeyCode::Space, d.handbrake);

    // Keys now and then (rates per second).
    auto every = [&rnd](float seconds) { return rnd.Chance(kPerFrame / seconds); };
    if (every(8.0f)) {
        tap(static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha1) + rnd.Range(0, 8)), 1);
        ++m_stats.gearKeys;
    }
    if (every(40.0f)) {
        tap(KeyCode::N, 1);
        ++m_stats.gearKeys;
    }
    if (every(40.0f)) {
        tap(KeyCode::R, 1);
        ++m_stats.gearKeys;
    }
    if (every(15.0f)) {
        tap(KeyCode::LeftAlt, 1);
        ++m_stats.gearKeys;
    }  // gear up
    if (every(30.0f)) {
        tap(KeyCode::LeftShift, 1);
        ++m_stats.gearKeys;
    }                                                     // automatic selector
    if (every(60.0f)) tap(KeyCode::K, rnd.Range(1, 40));  // ignition, held to crank
    if (every(150.0f)) {                                  // Ctrl + K: ignition off
        tap(KeyCode::LeftControl, 4);
        tap(KeyCode::K, 3);
    }
    if (every(90.0f) && !held(KeyCode::Space)) {  // Ctrl + handbrake: lock on or off
        in.SetKey(KeyCode::Space, false);
        tap(KeyCode::LeftControl, 4);
        tap(KeyCode::Space, 3);
    }
    if (every(45.0f)) tap(KeyCode::Return, 1);  // reset

    // What a player does when stuck: reset a car on its roof, free a locked handbrake, start the
    // engine again.
    const Vector3 up = m_body->rotation() * Vector3::up();
    if (up.y < 0.3f) {  // on its roof or its side
        if (d.roofSince < 0.0)
            d.roofSince = t;
        else if (t - d.roofSince > 2.0)
            tap(KeyCode::Return, 1);
    } else {
        d.roofSince = -1.0;
    }
    if (m_input->handbrakeLocked()) {
        if (d.lockedSince < 0.0)
            d.lockedSince = t;
        else if (t - d.lockedSince > 8.0 && !held(KeyCode::Space)) {
            in.SetKey(KeyCode::Space, false);
            tap(KeyCode::LeftControl, 4);
            tap(KeyCode::Space, 3);
            d.lockedSince = t;
        }
    } else {
        d.lockedSince = -1.0;
    }
    const bool engineOff = m_vehicle->data.Get(KzDChannel::StdInput, KzDStdInput::Key) < 0 ||
                           m_vehicle->data.Get(KzDChannel::Vehicle, KzDVehicle::EngineWorking) == 0;
    if (engineOff) {
        if (d.offSince < 0.0)
            d.offSince = t;
        else if (t - d.offSince > 6.0 && !held(KeyCode::LeftControl)) {
            tap(KeyCode::K, 30);
            d.offSince = t;
        }
    } else {
        d.offSince = -1.0;
    }
}

void SoakRun::Disturb() {
    Driver& d = *m_driver;
    SoakRandom& rnd = m_random;
    engine::Rigidbody& body = *m_body;
    const double t = m_engine.time().time;
    auto every = [&rnd](float seconds) { return rnd.Chance(kPerFrame / seconds); };
    const Quaternion q = body.rotation();
    const Vector3 up = q * Vector3::up(), forward = q * Vector3::forward(), right = q * Vector3::right();

    if (every(6.0f)) {
        // A bump under one wheel: an upward blow at its collider.
        const auto& states = m_vehicle->wheelsState();
        const auto& ws = states[static_cast<std::size_t>(rnd.Range(0, static_cast<int>(states.size())))];
        const Vector3 point = ws.wheelCol->transform().position();
        body.AddForceAtPosition(Vector3::up() * (body.mass * rnd.Range(1.0f, 4.0f)), point, engine::ForceMode::Impulse);
        ++m_stats.bumps;
    }
    if (every(15.0f)) {
        // A blow from the side at roof height.
        const float angle = rnd.Range(0.0f, 2.0f * Mathf::PI);
        const Vector3 dir(std::cos(angle), rnd.Range(0.0f, 0.3f), std::sin(angle));
        body.AddForceAtPosition(dir * (body.mass * rnd.Range(1.0f, 5.0f)), body.position() + up * 1.2f,
                                engine::ForceMode::Impulse);
        ++m_stats.kicks;
    }
    if (every(50.0f)) {
        // A flip: up into the air and rolled (or pitched) over.
        const Vector3 axis = rnd.Chance(0.7f) ? forward : right;
        body.AddForce(Vector3::up() * rnd.Range(3.0f, 5.0f), engine::ForceMode::VelocityChange);
        body.AddTorque(axis * (rnd.Range(4.0f, 8.0f) * (rnd.Chance(0.5f) ? 1.0f : -1.0f)),
                       engine::ForceMode::VelocityChange);
        ++m_stats.flips;
    }
    if (every(240.0f)) {
        // The other driving mode for a while.
        using Mode = vehicle::KzStandardInput::ThrottleAndBrakeMode;
        m_input->throttleAndBrakeMode = m_input->throttleAndBrakeMode == Mode::AutoForwardAndReverse
                                            ? Mode::ThrottleAndBrake
                                            : Mode::AutoForwardAndReverse;
    }

    // Landed on the roof: count the episodes that last.
    if (up.y < -0.5f) {
        if (++d.stillFrames == 30) ++m_stats.roofLandings;
    } else {
        d.stillFrames = 0;
    }

    // Near the edge of the ground, or long enough in one part of the site: somewhere else.
    const Vector3 p = body.position();
    constexpr float margin = 40.0f;
    const bool nearEdge = p.x < ProvingGround::MinX + margin || p.x > ProvingGround::MaxX - margin ||
                          p.z < ProvingGround::MinZ + margin || p.z > ProvingGround::MaxZ - margin;
    if (nearEdge || t - d.lastMove > 120.0 || every(200.0f)) {
        MoveTo(nearEdge ? 0 : rnd.Range(0, 9));
        d.lastMove = t;
    }
}

void SoakRun::MoveTo(int place) {
    SoakRandom& rnd = m_random;
    ProvingGround::Pose pose;
    switch (place) {
        case 1: pose = ProvingGround::BumpsStart(); break;  // over the bumps into the wall
        case 2: pose = ProvingGround::OnSlope(0.1f, 5.0f); break;
        case 3: pose = ProvingGround::OnSlope(0.3f, 5.0f); break;
        case 4: pose = ProvingGround::RampApproach(); break;
        case 5: pose = ProvingGround::CircleStart(); break;
        case 6: pose = {Vector3(-360.0f, TestCar::RestHeight, 120.0f), Quaternion::identity()}; break;  // the hill
        case 7: pose = {Vector3(220.0f, TestCar::RestHeight, 230.0f), Quaternion::identity()}; break;   // at the wall
        default:
            // Anywhere on the open flat, any heading.
            pose = {Vector3(rnd.Range(-150.0f, 150.0f), TestCar::RestHeight, rnd.Range(400.0f, 4000.0f)),
                    Quaternion::Euler(0.0f, rnd.Range(-180.0f, 180.0f), 0.0f)};
            break;
    }
    engine::Rigidbody& body = *m_body;
    body.SetPosition(pose.position + Vector3::up() * 0.02f);
    body.SetRotation(pose.rotation);
    // Half of the moves arrive at speed, along the heading.
    const float speed = rnd.Chance(0.5f) ? rnd.Range(5.0f, 25.0f) : 0.0f;
    body.SetVelocity(pose.rotation * Vector3::forward() * speed);
    body.SetAngularVelocity(Vector3::zero());
    ++m_stats.moves;
}

}  // namespace game::soak
