#pragma once
// A headless world with physics, a flat floor, and helpers to drop bodies and test cars on it.

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/HeadlessDriver.h"
#include "game/proving/TestCar.h"

namespace vehicle::testing {

class VehicleWorld {
public:
    explicit VehicleWorld(double frameTime = 0.02) : m_driver(m_engine, frameTime) {
        engine::Physics::Install(m_engine);
    }

    engine::Engine& engine() { return m_engine; }
    engine::HeadlessDriver& driver() { return m_driver; }

    /// A static floor of 400 m × 400 m whose top is at y = 0.
    engine::GameObject* CreateFloor() {
        engine::GameObject* floor = engine::GameObject::Create("Floor");
        floor->transform().SetPosition(engine::Vector3(0.0f, -1.0f, 0.0f));
        floor->AddComponent<engine::BoxCollider>()->size = engine::Vector3(400.0f, 2.0f, 400.0f);
        return floor;
    }

    /// A dynamic 1 m box of `mass` kg at `position`.
    engine::GameObject* CreateBox(const engine::Vector3& position, float mass) {
        engine::GameObject* box = engine::GameObject::Create("Box");
        box->transform().SetPosition(position);
        box->AddComponent<engine::BoxCollider>();
        box->AddComponent<engine::Rigidbody>()->mass = mass;
        return box;
    }

    /// A test car standing on the floor at the origin, heading +z.
    engine::GameObject* CreateCar(const game::TestCar::Options& options = {},
                                  const engine::Vector3& position = {0.0f, game::TestCar::RestHeight, 0.0f}) {
        return game::TestCar::Spawn(options, position, engine::Quaternion::identity());
    }

    void Simulate(double seconds) { m_driver.RunSeconds(seconds); }

private:
    engine::Engine m_engine;
    engine::HeadlessDriver m_driver;
};

}  // namespace vehicle::testing
