// One hour of simulated driving on the proving ground with random keyboard input through
// KzStandardInput, trips over the bump field, and flips put right with the reset key: nothing may
// turn NaN or infinite, and speeds and spins stay bounded.

#include "ProvingFixture.h"

#include "engine/core/Component.h"
#include "engine/input/InputState.h"
#include "engine/input/KeyCode.h"
#include "engine/physics/Rigidbody.h"
#include "game/proving/ProvingCar.h"
#include "game/proving/TestCar.h"
#include "vehicle/components/KzGravity.h"
#include "vehicle/components/KzVehicleController.h"

#include <cmath>
#include <memory>
#include <random>

namespace game {
namespace {

using engine::KeyCode;
using engine::Vector3;

struct SoakLog {
    bool finite = true;
    float maxSpeed = 0.0f;       ///< m/s
    float maxSpin = 0.0f;        ///< body, rad/s
    float maxWheelSpin = 0.0f;   ///< rad/s
    int flips = 0;
    int uprightAfterReset = 0;
    int bumpVisits = 0;
    int returnsToLane = 0;
    bool pressReset = false;     ///< the input script presses the reset key once
};

// Watches the car every physics step and now and then throws it about.
class SoakMonitor : public engine::Component {
public:
    SoakMonitor(engine::GameObject* car, std::shared_ptr<SoakLog> log) : m_car(car), m_log(std::move(log)) {}

    void FixedUpdate() override
    {
        ProvingCar car(m_car);
        engine::Rigidbody& rb = car.body();
        m_time += 0.02f;
        if (!car.finite()) {
            m_log->finite = false;
            return;
        }
        m_log->maxSpeed = std::fmax(m_log->maxSpeed, rb.velocity().magnitude());
        m_log->maxSpin = std::fmax(m_log->maxSpin, rb.angularVelocity().magnitude());
        for (const auto& ws : car.vehicle().wheelsState())
            m_log->maxWheelSpin = std::fmax(m_log->maxWheelSpin, std::fabs(ws.angularVelocity));

        const Vector3 p = rb.position();
        if (p.x < ProvingGround::MinX + 20.0f || p.x > ProvingGround::MaxX - 20.0f || p.z < ProvingGround::MinZ + 20.0f ||
            p.z > ProvingGround::MaxZ - 20.0f || p.y < -20.0f) {
            Teleport(rb, ProvingGround::LaneStart());
            ++m_log->returnsToLane;
        }
        // Every two minutes a run over the bumps; every 70 s a flip, put right 4 s later.
        if (std::fmod(m_time, 120.0f) < 0.02f) {
            Teleport(rb, ProvingGround::BumpsStart());
            ++m_log->bumpVisits;
        }
        if (std::fmod(m_time, 70.0f) < 0.02f) {
            rb.SetVelocity(rb.velocity() + Vector3(0.0f, 5.0f, 0.0f));
            rb.SetAngularVelocity(rb.rotation() * Vector3(0.0f, 0.0f, 9.0f));
            ++m_log->flips;
            m_resetAt = m_time + 4.0f;
        }
        if (m_resetAt > 0.0f && m_time >= m_resetAt) {
            m_log->pressReset = true;
            m_resetAt = -1.0f;
            m_checkAt = m_time + 3.0f;
        }
        if (m_checkAt > 0.0f && m_time >= m_checkAt) {
            m_checkAt = -1.0f;
            if (car.up().y > 0.9f)
                ++m_log->uprightAfterReset;
        }
    }

private:
    static void Teleport(engine::Rigidbody& rb, const ProvingGround::Pose& pose)
    {
        rb.SetPosition(pose.position + Vector3(0.0f, 0.5f, 0.0f));
        rb.SetRotation(pose.rotation);
        rb.SetVelocity(Vector3::zero());
        rb.SetAngularVelocity(Vector3::zero());
    }

    engine::GameObject* m_car;
    std::shared_ptr<SoakLog> m_log;
    float m_time = 0.0f;
    float m_resetAt = -1.0f;
    float m_checkAt = -1.0f;
};

TEST(ProvingSoak, OneHourOfRandomDrivingStaysFiniteAndBounded)
{
    testing::ProvingWorld world(0.1);
    ProvingGround::BuildSite();
    const ProvingGround::Pose start = ProvingGround::LaneStart();
    engine::GameObject* car = TestCar::Spawn(TestCar::Options{}, start.position, start.rotation);
    vehicle::KzGravity::ConfigureRigidbodies();
    auto log = std::make_shared<SoakLog>();
    engine::GameObject::Create("SoakMonitor")->AddComponent<SoakMonitor>(car, log);

    // A new random intention every 0.5-3 s: steering, pedals, handbrake, gear keys, ignition.
    struct Driver {
        std::mt19937 rng{20261223u};
        std::int64_t nextChange = 0;
        int steer = 0, pedal = 1;
        bool handbrake = false, lockChord = false, ignition = false;
        KeyCode gearKey = KeyCode::None;
    };
    auto driver = std::make_shared<Driver>();
    world.driver().SetInputScript([driver, log](std::int64_t frame, engine::InputState& in) {
        Driver& d = *driver;
        if (frame >= d.nextChange) {
            std::uniform_int_distribution<int> three(-1, 1), percent(0, 99), frames(5, 30);
            d.nextChange = frame + frames(d.rng);
            d.steer = three(d.rng);
            d.pedal = percent(d.rng) < 70 ? 1 : three(d.rng);
            d.handbrake = percent(d.rng) < 8;
            d.lockChord = percent(d.rng) < 2;
            d.ignition = percent(d.rng) < 2;
            const KeyCode gears[] = {KeyCode::Alpha1, KeyCode::Alpha3, KeyCode::N, KeyCode::R};
            d.gearKey = percent(d.rng) < 5 ? gears[percent(d.rng) % 4] : KeyCode::None;
        }
        in.SetKey(KeyCode::LeftArrow, d.steer < 0);
        in.SetKey(KeyCode::RightArrow, d.steer > 0);
        in.SetKey(KeyCode::UpArrow, d.pedal > 0);
        in.SetKey(KeyCode::DownArrow, d.pedal < 0);
        in.SetKey(KeyCode::Space, d.handbrake || d.lockChord);
        in.SetKey(KeyCode::LeftControl, d.lockChord || (d.ignition && frame % 2 == 0));
        in.SetKey(KeyCode::K, d.ignition);
        for (KeyCode k : {KeyCode::Alpha1, KeyCode::Alpha3, KeyCode::N, KeyCode::R})
            in.SetKey(k, k == d.gearKey && frame + 1 == d.nextChange);
        in.SetKey(KeyCode::Return, log->pressReset);
        log->pressReset = false;
    });

    world.driver().RunSeconds(3600.0);

    EXPECT_TRUE(log->finite);
    EXPECT_LT(log->maxSpeed, 90.0f);           // well below anything the car could reach
    EXPECT_LE(log->maxSpin, 50.0f + 1e-3f);    // the body's spin limit
    EXPECT_LT(log->maxWheelSpin, 400.0f);      // the engine's limit in top gear is near 220 rad/s
    EXPECT_GE(log->flips, 50);
    EXPECT_GE(log->bumpVisits, 29);
    // The reset key puts the car back on its wheels (a flip may also end on the wheels by itself).
    EXPECT_GE(log->uprightAfterReset, log->flips - 2);
    RecordProperty("maxSpeed", std::to_string(log->maxSpeed));
    RecordProperty("returnsToLane", std::to_string(log->returnsToLane));
}

}  // namespace
}  // namespace game
