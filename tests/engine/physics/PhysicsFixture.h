#pragma once
// Small scene kit for the physics tests: an engine with physics installed, run one fixed step per
// frame by the headless driver, and builders for floors, boxes and wheeled boxes.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/platform/HeadlessDriver.h"

namespace engine::testing {

class PhysicsTest : public ::testing::Test {
protected:
    static constexpr float kDt = 0.02f;

    // One fixed step per frame (the frame time is the exact double 0.02 the engine steps by).
    PhysicsTest() : world_(Physics::Install(engine_)), driver_(engine_, 0.02) {}

    /// A static box whose top face is at height `top` (or tilted by `slopeDeg` about x).
    GameObject* CreateFloor(float top = 0.0f, float slopeDeg = 0.0f, const Vector3& size = {200.0f, 1.0f, 200.0f}) {
        GameObject* g = GameObject::Create("Floor");
        auto* box = g->AddComponent<BoxCollider>();
        box->size = size;
        box->center = {0.0f, -0.5f * size.y, 0.0f};
        g->transform().SetPosition({0.0f, top, 0.0f});
        g->transform().SetRotation(Quaternion::Euler(slopeDeg, 0.0f, 0.0f));
        return g;
    }

    /// A dynamic box of the given size and mass, centred at `position`.
    Rigidbody* CreateBox(const Vector3& position, const Vector3& size = Vector3::one(), float mass = 1.0f,
                         const std::string& name = "Box") {
        GameObject* g = GameObject::Create(name);
        g->transform().SetPosition(position);
        g->AddComponent<BoxCollider>()->size = size;
        auto* rb = g->AddComponent<Rigidbody>();
        rb->mass = mass;
        return rb;
    }

    /// Four wheel colliders at the corners of a box body (x = ±halfTrack, z = ±halfBase), each on
    /// its own child object, with the wheel centre `drop` below the body's origin.
    struct Car {
        Rigidbody* body;
        WheelCollider* wheels[4];
    };
    Car CreateCar(const Vector3& position, float mass = 1200.0f, float halfTrack = 0.8f, float halfBase = 1.3f,
                  float drop = 0.3f) {
        Car car{};
        car.body = CreateBox(position, {1.8f, 0.6f, 4.0f}, mass, "Car");
        const float xs[4] = {-halfTrack, halfTrack, -halfTrack, halfTrack};
        const float zs[4] = {halfBase, halfBase, -halfBase, -halfBase};
        for (int i = 0; i < 4; ++i) {
            GameObject* w = GameObject::Create("Wheel" + std::to_string(i), &car.body->transform());
            w->transform().SetLocalPosition({xs[i], -drop, zs[i]});
            auto* wc = w->AddComponent<WheelCollider>();
            wc->radius = 0.3f;
            wc->suspensionDistance = 0.25f;
            wc->suspensionSpring = {30000.0f, 3000.0f, 0.0f};
            car.wheels[i] = wc;
        }
        return car;
    }

    void Simulate(float seconds) { driver_.RunSeconds(seconds); }
    void Steps(int n) { driver_.RunFrames(n); }

    Engine engine_;
    PhysicsWorld& world_;
    HeadlessDriver driver_;
};

}  // namespace engine::testing
