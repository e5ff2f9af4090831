#include "game/proving/TestCar.h"

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "vehicle/components/KzAeroSurface.h"
#include "vehicle/components/KzStandardInput.h"
#include "vehicle/components/KzVehicleController.h"
#include "vehicle/components/KzWheelCollider.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace game {

using engine::GameObject;
using engine::Vector3;

namespace {

struct WheelSpot {
    const char* name;
    Vector3 position;
};

// Track 1.56 m, wheelbase 2.6 m. The top of each wheel's travel lies inside the body box, so that
// a car resting on its belly still has its wheels' rays starting above the ground (ray casts
// ignore a collider they start inside).
constexpr std::array<WheelSpot, 4> kWheels{{
    {"WheelFL", {-0.78f, 0.2f, 1.3f}},
    {"WheelFR", {0.78f, 0.2f, 1.3f}},
    {"WheelRL", {-0.78f, 0.2f, -1.3f}},
    {"WheelRR", {0.78f, 0.2f, -1.3f}},
}};

std::shared_ptr<engine::Material> Paint(float r, float g, float b) {
    auto m = std::make_shared<engine::Material>();
    m->color = engine::Color(r, g, b, 1.0f);
    return m;
}

/// Every test car shows the same body, cabin and wheel meshes: built once and shared while any car
/// uses them (a thousand cars need not carry a thousand copies).
std::shared_ptr<engine::Mesh> Shared(std::weak_ptr<engine::Mesh>& slot,
                                     const std::function<std::shared_ptr<engine::Mesh>()>& build) {
    std::shared_ptr<engine::Mesh> mesh = slot.lock();
    if (!mesh) {
        mesh = build();
        slot = mesh;
    }
    return mesh;
}

void AddView(const char* name, engine::Transform& parent, const Vector3& position, std::shared_ptr<engine::Mesh> mesh,
             std::vector<std::shared_ptr<engine::Material>> paints) {
    GameObject* view = GameObject::Create(name, &parent);
    view->transform().SetLocalPosition(position);
    auto* renderer = view->AddComponent<engine::MeshRenderer>(std::move(mesh));
    renderer->SetMaterials(std::move(paints));
}

}  // namespace

void TestCar::Register() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    engine::Resources::RegisterTemplate(TemplatePath, [] { return Build(Options{}); });
}

GameObject* TestCar::Build(const Options& options) {
    GameObject* car = GameObject::Create(options.name);
    auto* rb = car->AddComponent<engine::Rigidbody>();
    rb->mass = Mass;
    rb->angularDrag = 0.05f;
    rb->interpolation = engine::RigidbodyInterpolation::Interpolate;  // smooth on screens faster than the physics

    GameObject* body = GameObject::Create("Body", &car->transform());
    auto* chassis = body->AddComponent<engine::BoxCollider>();
    chassis->size = Vector3(1.45f, 0.65f, 4.0f);
    chassis->center = Vector3(0.0f, 0.575f, 0.0f);
    chassis->friction = 0.4f;
    auto* cabin = body->AddComponent<engine::BoxCollider>();
    cabin->size = Vector3(1.3f, 0.45f, 2.0f);
    cabin->center = Vector3(0.0f, 1.125f, -0.2f);
    cabin->friction = 0.4f;

    static const auto bodyPaint = Paint(0.15f, 0.35f, 0.75f);
    static const auto glassPaint = Paint(0.12f, 0.14f, 0.18f);
    static const auto tyrePaint = Paint(0.08f, 0.08f, 0.08f);
    static const auto rimPaint = Paint(0.70f, 0.70f, 0.72f);
    static std::weak_ptr<engine::Mesh> bodyMesh, cabinMesh, wheelMesh;
    const Vector3 chassisSize = chassis->size, cabinSize = cabin->size;
    AddView("BodyView", body->transform(), chassis->center,
            Shared(bodyMesh, [&] { return engine::MeshBuilder::Box(chassisSize); }), {bodyPaint});
    AddView("CabinView", body->transform(), cabin->center,
            Shared(cabinMesh, [&] { return engine::MeshBuilder::Box(cabinSize); }), {glassPaint});

    GameObject* com = GameObject::Create("CenterOfMass", &car->transform());
    com->transform().SetLocalPosition(Vector3(0.0f, 0.45f, 0.0f));

    if (options.aero) {
        GameObject* aero = GameObject::Create("Aero", &car->transform());
        aero->transform().SetLocalPosition(Vector3(0.0f, 0.45f, 0.0f));
        auto* surface = aero->AddComponent<vehicle::KzAeroSurface>();
        surface->dragCoefficient = 0.45f;
        surface->downforceCoefficient = 0.05f;
    }

    GameObject* wheelRoot = GameObject::Create("WheelColliders", &car->transform());
    std::array<vehicle::KzWheelCollider*, 4> wheels{};
    for (size_t i = 0; i < kWheels.size(); ++i) {
        GameObject* w = GameObject::Create(kWheels[i].name, &wheelRoot->transform());
        w->transform().SetLocalPosition(kWheels[i].position);
        auto* col = w->AddComponent<vehicle::KzWheelCollider>();
        col->radius = 0.3f;
        col->mass = 20.0f;
        col->suspensionDistance = 0.25f;
        col->springRate = 30000.0f;
        col->damperRate = 2500.0f;
        wheels[i] = col;
        // The visible wheel: a child of the car, placed, steered and spun by the collider.
        GameObject* mesh = GameObject::Create(std::string(kWheels[i].name) + "Mesh", &car->transform());
        mesh->transform().SetLocalPosition(kWheels[i].position);
        const float radius = col->radius;
        mesh->AddComponent<engine::MeshRenderer>(
                Shared(wheelMesh, [radius] { return engine::MeshBuilder::Cylinder(radius, 0.22f); }))
            ->SetMaterials({tyrePaint, rimPaint});
        col->wheelTransform = &mesh->transform();
    }
    if (options.missingWheelCollider >= 0 && options.missingWheelCollider < 4)
        wheels[static_cast<size_t>(options.missingWheelCollider)] = nullptr;

    // The keyboard input comes before the vehicle, so that each physics step the vehicle reads
    // the inputs of that step, and a reset (which moves the body) happens before any tyre force
    // of the step is applied.
    if (options.keyboardInput) car->AddComponent<vehicle::KzStandardInput>();
    if (!options.vehicle) return car;
    auto* vehicle = car->AddComponent<vehicle::KzVehicleController>();
    vehicle->axles[0].leftWheel = wheels[0];
    vehicle->axles[0].rightWheel = wheels[1];
    vehicle->axles[1].leftWheel = wheels[2];
    vehicle->axles[1].rightWheel = wheels[3];
    vehicle->centerOfMass = &com->transform();
    vehicle->integrationSteps = options.integrationSteps;

    return car;
}

GameObject* TestCar::Spawn(const Options& options, const Vector3& position, const engine::Quaternion& rotation) {
    const engine::Template templ([options] { return Build(options); }, options.name);
    return engine::Instantiate(templ, position, rotation);
}

}  // namespace game
