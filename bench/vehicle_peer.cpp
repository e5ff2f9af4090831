// Our car against Bullet's own raycast vehicle (btRaycastVehicle with its simple wheel friction,
// from the same Bullet library, in this binary), side by side on the same grounds: a flat ground of
// 144 box tiles and a 1201 x 1201 height field. Every car drives straight ahead at ~10 m/s. For
// each ground and car count the two worlds step in turns (ours, the peer's, ours, …) and the
// figures are the medians of the rounds:
//
//   taskset -c 3 build/bench/bench_vehicle_peer [--cars 1,10,100,1000] [--rounds 7] [--steps 25]
//                                               [--ground flat|field|both] [--side ours|peer|both]
//
// --side runs one world alone (for profiling one of them; the other's columns read 0).
//
// Columns: µs per car per 50 Hz step, ours and the peer's, their ratio; heap per car (bytes
// taken while the cars were built and stepped once: glibc's count plus the growth of the engine's
// Bullet allocator, which serves both worlds); and the whole loop with 60 Hz frames (our
// engine's frames with their fixed steps, components and physics, no renderer): simulated seconds
// per wall second.
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/ScenePool.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/BulletMemory.h"
#include "engine/physics/HeightFieldCollider.h"
#include "engine/physics/Physics.h"
#include "engine/platform/HeadlessDriver.h"
#include "game/proving/ProvingCar.h"
#include "game/proving/TestCar.h"
#include "vehicle/components/KzGravity.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <btBulletDynamicsCommon.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kStep = 0.02f;
constexpr float kSpeed = 10.0f;  // m/s
constexpr int kFieldSide = 1201;
constexpr float kFieldOrigin = -600.0f;  // the field spans -600..600 m in x and z

enum class Ground { Flat, Field };

float FieldHeight(int i, int j) {
    // Gentle rolling ground: ±0.4 m over tens of metres.
    return 0.25f * std::sin(0.09f * static_cast<float>(i)) + 0.15f * std::cos(0.13f * static_cast<float>(j));
}

float GroundHeight(Ground g, float x, float z) {
    if (g == Ground::Flat) return 0.0f;
    // Close enough for placing cars; they settle during the run-up.
    return FieldHeight(static_cast<int>(std::lround(x - kFieldOrigin)),
                       static_cast<int>(std::lround(z - kFieldOrigin)));
}

/// Bytes from malloc in use plus what the engine's Bullet allocator holds (both worlds' Bullet
/// objects come from it once our world has installed it), less what the scene objects' pool
/// holds unused (it keeps the blocks of objects removed, for the next ones).
std::size_t HeapInUse() {
    return mallinfo2().uordblks + engine::BulletMemory::reservedBytes() - engine::scene_pool::IdleBytes();
}

/// Start positions: a square grid of cars 15 m apart, all heading +z.
std::vector<std::pair<float, float>> Places(int cars) {
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(cars))));
    std::vector<std::pair<float, float>> p;
    for (int i = 0; i < cars; ++i)
        p.emplace_back(-7.5f * static_cast<float>(side) + 15.0f * static_cast<float>(i % side),
                       -500.0f + 15.0f * static_cast<float>(i / side));
    return p;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// ---------------------------------------------------------------- ours

class Cruiser : public engine::Component {
public:
    explicit Cruiser(engine::GameObject* car) : m_car(car) {}
    void FixedUpdate() override { m_car.Cruise(kSpeed, 0.0f, kStep); }

private:
    game::ProvingCar m_car;  // found once; it keeps the cruise control's integral from step to step
};

struct Ours {
    engine::Engine engine;
    engine::HeadlessDriver driver{engine, kStep};
    std::size_t heapPerCar = 0;
    std::vector<engine::GameObject*> cars;

    Ours(Ground g, int count) {
        engine::Physics::Install(engine);
        if (g == Ground::Flat) {
            for (int i = 0; i < 12; ++i)
                for (int j = 0; j < 12; ++j) {
                    auto* tile = engine::GameObject::Create("Tile");
                    tile->transform().SetPosition(engine::Vector3(-550.0f + 100.0f * static_cast<float>(i), -0.5f,
                                                                  -550.0f + 100.0f * static_cast<float>(j)));
                    tile->AddComponent<engine::BoxCollider>()->size = engine::Vector3(100.0f, 1.0f, 100.0f);
                }
        } else {
            std::vector<float> h(static_cast<std::size_t>(kFieldSide) * kFieldSide);
            for (int j = 0; j < kFieldSide; ++j)
                for (int i = 0; i < kFieldSide; ++i)
                    h[static_cast<std::size_t>(j) * kFieldSide + i] = FieldHeight(i, j);
            auto* field = engine::GameObject::Create("Field");
            field->transform().SetPosition(engine::Vector3(kFieldOrigin, 0.0f, kFieldOrigin));
            field->AddComponent<engine::HeightFieldCollider>()->SetHeights(kFieldSide, kFieldSide, 1.0f, 1.0f,
                                                                           std::move(h));
        }
        game::TestCar::Options options;
        options.keyboardInput = false;
        const std::size_t heap0 = HeapInUse();
        for (auto [x, z] : Places(count)) {
            auto* car = game::TestCar::Spawn(
                options, engine::Vector3(x, GroundHeight(g, x, z) + game::TestCar::RestHeight + 0.05f, z),
                engine::Quaternion::identity());
            car->AddComponent<Cruiser>(car);
            cars.push_back(car);
        }
        vehicle::KzGravity::ConfigureRigidbodies();
        driver.RunFrame();  // Awake/Start, the first step
        heapPerCar = (HeapInUse() - heap0) / static_cast<std::size_t>(count);
    }

    /// Runs `steps` fixed steps, returns the wall seconds and the steps run.
    std::pair<double, std::int64_t> Run(int steps) {
        const std::int64_t s0 = engine.fixedSteps();
        const auto t0 = Clock::now();
        while (engine.fixedSteps() - s0 < steps) driver.RunFrame();
        return {std::chrono::duration<double>(Clock::now() - t0).count(), engine.fixedSteps() - s0};
    }

    float MeanSpeed() const {
        double sum = 0.0;
        for (auto* c : cars) sum += game::ProvingCar(c).forwardSpeed();
        return static_cast<float>(sum / static_cast<double>(cars.size()));
    }
};

// ---------------------------------------------------------------- the peer

struct Peer {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btDefaultVehicleRaycaster raycaster{&world};
    btRaycastVehicle::btVehicleTuning tuning;
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btDefaultMotionState>> states;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btRaycastVehicle>> vehicles;
    std::vector<float> heights;
    std::size_t heapPerCar = 0;

    btRigidBody* AddBody(float mass, btCollisionShape* shape, const btTransform& at) {
        btVector3 inertia(0, 0, 0);
        if (mass > 0.0f) shape->calculateLocalInertia(mass, inertia);
        states.push_back(std::make_unique<btDefaultMotionState>(at));
        bodies.push_back(std::make_unique<btRigidBody>(
            btRigidBody::btRigidBodyConstructionInfo(mass, states.back().get(), shape, inertia)));
        world.addRigidBody(bodies.back().get());
        return bodies.back().get();
    }

    Peer(Ground g, int count) {
        world.setGravity(btVector3(0, -9.81f, 0));
        world.setForceUpdateAllAabbs(false);  // as our world
        if (g == Ground::Flat) {
            shapes.push_back(std::make_unique<btBoxShape>(btVector3(50, 0.5f, 50)));
            for (int i = 0; i < 12; ++i)
                for (int j = 0; j < 12; ++j) {
                    btTransform t;
                    t.setIdentity();
                    t.setOrigin(btVector3(-550.0f + 100.0f * static_cast<float>(i), -0.5f,
                                          -550.0f + 100.0f * static_cast<float>(j)));
                    AddBody(0.0f, shapes.back().get(), t);
                }
        } else {
            heights.resize(static_cast<std::size_t>(kFieldSide) * kFieldSide);
            float lo = 1e9f, hi = -1e9f;
            for (int j = 0; j < kFieldSide; ++j)
                for (int i = 0; i < kFieldSide; ++i) {
                    const float h = FieldHeight(i, j);
                    heights[static_cast<std::size_t>(j) * kFieldSide + i] = h;
                    lo = std::min(lo, h);
                    hi = std::max(hi, h);
                }
            shapes.push_back(std::make_unique<btHeightfieldTerrainShape>(kFieldSide, kFieldSide, heights.data(), 1.0f,
                                                                         lo, hi, 1, PHY_FLOAT, false));
            btTransform t;
            t.setIdentity();
            t.setOrigin(btVector3(0, 0.5f * (lo + hi), 0));  // the shape is centred on its bounds
            AddBody(0.0f, shapes.back().get(), t);
        }
        tuning.m_suspensionStiffness = 20.0f;
        tuning.m_suspensionCompression = 4.4f;
        tuning.m_suspensionDamping = 2.3f;
        tuning.m_frictionSlip = 1.2f;
        tuning.m_maxSuspensionForce = 20000.0f;
        const std::size_t heap0 = HeapInUse();
        shapes.push_back(std::make_unique<btBoxShape>(btVector3(0.9f, 0.35f, 2.1f)));
        btCollisionShape* chassis = shapes.back().get();
        for (auto [x, z] : Places(count)) {
            btTransform t;
            t.setIdentity();
            t.setOrigin(btVector3(x, GroundHeight(g, x, z) + 0.75f, z));
            btRigidBody* body = AddBody(1200.0f, chassis, t);
            body->setActivationState(DISABLE_DEACTIVATION);
            vehicles.push_back(std::make_unique<btRaycastVehicle>(tuning, body, &raycaster));
            btRaycastVehicle* v = vehicles.back().get();
            v->setCoordinateSystem(0, 1, 2);
            for (int w = 0; w < 4; ++w) {
                const bool front = w < 2;
                const btVector3 at((w % 2 ? -0.8f : 0.8f), 0.0f, front ? 1.3f : -1.3f);
                v->addWheel(at, btVector3(0, -1, 0), btVector3(-1, 0, 0), 0.3f, 0.35f, tuning, front);
            }
            world.addVehicle(v);
        }
        Step();
        heapPerCar = (HeapInUse() - heap0) / static_cast<std::size_t>(count);
    }

    void Step() {
        for (auto& v : vehicles) {
            const float speed = v->getCurrentSpeedKmHour() / 3.6f;
            const float force = speed < kSpeed ? 2400.0f : 0.0f;
            v->applyEngineForce(force, 2);
            v->applyEngineForce(force, 3);
            v->setBrake(speed > kSpeed + 1.0f ? 200.0f : 0.0f, 2);
            v->setBrake(speed > kSpeed + 1.0f ? 200.0f : 0.0f, 3);
        }
        world.stepSimulation(kStep, 1, kStep);
    }

    double Run(int steps) {
        const auto t0 = Clock::now();
        for (int i = 0; i < steps; ++i) Step();
        return std::chrono::duration<double>(Clock::now() - t0).count();
    }

    float MeanSpeed() const {
        double sum = 0.0;
        for (const auto& v : vehicles) sum += v->getCurrentSpeedKmHour() / 3.6;
        return static_cast<float>(sum / static_cast<double>(vehicles.size()));
    }
};

struct Args {
    std::vector<int> cars{1, 10, 100, 1000};
    int rounds = 7;
    int steps = 25;
    std::vector<Ground> grounds{Ground::Flat, Ground::Field};
    bool ours = true, peer = true;
};

Args Parse(int argc, char** argv) {
    Args a;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string k = argv[i], v = argv[i + 1];
        if (k == "--cars") {
            a.cars.clear();
            for (std::size_t p = 0; p < v.size();) {
                a.cars.push_back(std::max(1, std::atoi(v.c_str() + p)));
                const auto c = v.find(',', p);
                p = c == std::string::npos ? v.size() : c + 1;
            }
        } else if (k == "--rounds") {
            a.rounds = std::max(1, std::atoi(v.c_str()));
        } else if (k == "--steps") {
            a.steps = std::max(1, std::atoi(v.c_str()));
        } else if (k == "--ground") {
            if (v == "flat") a.grounds = {Ground::Flat};
            if (v == "field") a.grounds = {Ground::Field};
        } else if (k == "--side") {
            a.ours = v != "peer";
            a.peer = v != "ours";
        } else {
            std::fprintf(stderr,
                         "usage: %s [--cars 1,10,100,1000] [--rounds N] [--steps N] [--ground flat|field|both] [--side "
                         "ours|peer|both]\n",
                         argv[0]);
            std::exit(2);
        }
    }
    return a;
}

}  // namespace

int main(int argc, char** argv) {
    const Args args = Parse(argc, argv);
    game::TestCar::Register();
    std::printf("%-6s %6s %10s %10s %7s %12s %12s %10s %10s %14s\n", "ground", "cars", "ours_us", "peer_us", "ratio",
                "ours_B/car", "peer_B/car", "ours_m/s", "peer_m/s", "ours_60Hz_x_rt");
    for (Ground g : args.grounds)
        for (int cars : args.cars) {
            auto ours = args.ours ? std::make_unique<Ours>(g, cars) : nullptr;
            auto peer = args.peer ? std::make_unique<Peer>(g, cars) : nullptr;
            if (ours) ours->Run(100);  // run-up: 2 s to get going
            if (peer) peer->Run(100);
            std::vector<double> a, b;
            for (int r = 0; r < args.rounds; ++r) {
                if (ours) {
                    auto [wall, steps] = ours->Run(args.steps);
                    a.push_back(1e6 * wall / static_cast<double>(steps) / cars);
                }
                if (peer) b.push_back(1e6 * peer->Run(args.steps) / args.steps / cars);
            }
            // The whole loop: 60 Hz frames (fixed steps at 50 Hz inside), one second of game time.
            double realTime = 0.0;
            if (ours) {
                ours->driver.SetFrameTime(1.0 / 60.0);
                const auto t0 = Clock::now();
                for (int f = 0; f < 60; ++f) ours->driver.RunFrame();
                realTime = 1.0 / std::chrono::duration<double>(Clock::now() - t0).count();
                ours->driver.SetFrameTime(kStep);
            }
            const double ma = Median(a), mb = Median(b);
            std::printf("%-6s %6d %10.2f %10.2f %7.2f %12zu %12zu %10.2f %10.2f %14.2f\n",
                        g == Ground::Flat ? "flat" : "field", cars, ma, mb, mb > 0 ? ma / mb : 0.0,
                        ours ? ours->heapPerCar : 0, peer ? peer->heapPerCar : 0, ours ? ours->MeanSpeed() : 0.0f,
                        peer ? peer->MeanSpeed() : 0.0f, realTime);
            std::fflush(stdout);
        }
    return 0;
}
