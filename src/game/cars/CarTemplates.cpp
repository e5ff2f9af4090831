/*
 * Turns car designs into object trees: the drivable car and the lighter showroom model. Register
 * loads the designs, registers code-built templates where no template file exists, and offers the
 * same assembly as scene hooks for the files. Both routes end in AssembleCar or
 * AssembleShowroomModel, which reuse children and components already on the root and create the
 * rest. Designs, build hooks and computed meshes live in function statics, so Register has to run
 * before a design is asked for. CheckCar verifies a finished tree.
 */
#include "game/cars/CarTemplates.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioComponents.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/render/RenderComponents.h"
#include "vehicle/components/VehicleComponents.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Template.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/LensFlare.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "game/cars/CarBody.h"
#include "vehicle/components/KzAeroSurface.h"
#include "vehicle/components/KzAudio.h"
#include "vehicle/components/KzVehicleController.h"
#include "vehicle/components/KzWheelCollider.h"

#include <array>
#include <filesystem>
#include <stdexcept>
#include <map>
#include <vector>

namespace game {

using engine::Color;
using engine::GameObject;
using engine::Material;
using engine::Vector3;

namespace {

// One entry more than there are cars, so a car number indexes directly and entry 0 stays null. The
// others are null until Register fills them, and again for a car whose file fails to load.
std::array<std::shared_ptr<const CarDesign>, CarTemplates::kCarCount + 1>& Designs() {
    static std::array<std::shared_ptr<const CarDesign>, CarTemplates::kCarCount + 1> designs;
    return designs;
}

// Register leaves this list alone, so hooks stay in place when the car files are loaded again.
std::vector<CarTemplates::BuildHook>& Hooks() {
    static std::vector<CarTemplates::BuildHook> hooks;
    return hooks;
}

// Makes a new material on each call; callers that want to share one have to keep the pointer.
std::shared_ptr<Material> Plain(const Color& c, float specular = 0.0f) {
    auto m = std::make_shared<Material>();
    m->color = c;
    m->specular = specular;
    return m;
}

// Self-lit, so lamps show their colour without light falling on them.
std::shared_ptr<Material> Glow(const Color& c, float emission) {
    auto m = std::make_shared<Material>(Material::Shading::SelfLit, c);
    m->emission = emission;
    return m;
}

// The first paint of a car: car 1's paint is a picture on a white lit material, the others'
// are materials. The file's colour stands in when the resource is missing.
std::shared_ptr<Material> FirstPaint(const CarDesign& s) {
    const std::string path = "Textures/Car" + std::to_string(s.index) + "/1";
    if (s.index == 1) {
        // White leaves the picture's own colours untinted. The file's paint colour replaces it
        // only if the picture fails to load.
        auto m = Plain(Color::white(), 0.35f);
        m->name = "Car1Paint";
        m->mainTexture = engine::Resources::Load<engine::Texture>(path);
        if (!m->mainTexture) m->color = s.paint;
        return m;
    }
    // The loaded material is used as it is, and its colour wins over the one in the car file.
    if (auto m = engine::Resources::Load<Material>(path)) return m;
    return Plain(s.paint, 0.35f);
}

// The fixed looks are made on the first call and shared by all cars, so changing one of them on
// one car would show on the others. Paint is passed in, which lets a car's body and extra part
// carry the same object; trim is made anew because its colour belongs to the design.
std::shared_ptr<Material> Look(const CarDesign& s, CarSlot look, const std::shared_ptr<Material>& paint) {
    static const auto glass = Plain({0.05f, 0.07f, 0.1f, 1.0f}, 0.45f);
    static const auto chrome = Plain({0.82f, 0.84f, 0.88f, 1.0f}, 1.0f);
    static const auto black = Plain({0.07f, 0.07f, 0.075f, 1.0f}, 0.15f);
    static const auto lamp = Glow({1.0f, 0.97f, 0.85f, 1.0f}, 1.6f);
    static const auto tail = Glow({0.75f, 0.04f, 0.03f, 1.0f}, 0.9f);
    static const auto amber = Glow({1.0f, 0.55f, 0.05f, 1.0f}, 1.2f);
    switch (look) {
        case CarSlot::Paint: return paint;
        case CarSlot::Glass: return glass;
        case CarSlot::Chrome: return chrome;
        case CarSlot::Black: return black;
        case CarSlot::Lamp: return lamp;
        case CarSlot::TailLamp: return tail;
        case CarSlot::Trim: return Plain(s.trim, 0.2f);
        case CarSlot::Amber: return amber;
        case CarSlot::Count: break;
    }
    return black;
}

// Converts the looks to the logical slot numbers the body pieces are drawn in. A list of Glass,
// Paint gives 1, 0: the renderer's slot 0 takes the glass pieces and slot 1 the painted ones.
std::vector<int> Order(const std::vector<CarSlot>& slots) {
    std::vector<int> order;
    for (CarSlot s : slots) order.push_back(static_cast<int>(s));
    return order;
}

// Must be given the same slot list as the Order call that built the mesh; only then does material
// i belong to sub-mesh i.
std::vector<std::shared_ptr<Material>> Materials(const CarDesign& s, const std::vector<CarSlot>& slots,
                                                 const std::shared_ptr<Material>& paint) {
    std::vector<std::shared_ptr<Material>> out;
    for (CarSlot look : slots) out.push_back(Look(s, look, paint));
    return out;
}

std::shared_ptr<Material> FirstTyre() {
    if (auto m = engine::Resources::Load<Material>("TireMaterials/1")) return m;
    return Plain({0.09f, 0.09f, 0.09f, 1.0f});
}

// The meshes of one car, built once and shared by every copy of it.
struct CarMeshes {
    // Kept beside the meshes because the assembly still needs its lamp and camera places,
    // collision boxes and extra origin.
    CarBody body;
    // The extra mesh and the showroom tail stay null for a car without a second renderer, and the
    // assembly tests for that.
    std::shared_ptr<engine::Mesh> bodyMesh, extraMesh, showroomBody, showroomTail, wheel;
};

// Keyed by the design's address, not its content. A design must therefore keep its address and its
// values for as long as its entry is here.
std::map<const CarDesign*, CarMeshes>& MeshCache() {
    static std::map<const CarDesign*, CarMeshes> cache;
    return cache;
}

// Cached per registered car file (Register empties the cache along with the files it replaces).
const CarMeshes& Meshes(const CarDesign& s) {
    auto& cache = MeshCache();
    auto it = cache.find(&s);
    // A std::map doesn't move its entries, so this reference stays valid while other cars are
    // added, up to the next clear.
    if (it != cache.end()) return it->second;
    CarMeshes m;
    m.body = CarBody::Build(s, true);
    const std::string name = "Car" + std::to_string(s.index);
    m.bodyMesh = m.body.body.Build(Order(s.bodySlots), name + "Body");
    if (!m.body.extraName.empty()) m.extraMesh = m.body.extra.Build(Order(s.extraSlots), name + "Extra");
    // The showroom body is a second build. Only car 4 keeps its extra part separate there; for the
    // others those pieces are merged into the body mesh.
    const CarBody showroom = CarBody::Build(s, s.index == 4);
    m.showroomBody = showroom.body.Build(Order(s.bodySlots), name + "ShowroomBody");
    if (!showroom.extraName.empty()) m.showroomTail = showroom.extra.Build(Order(s.extraSlots), name + "ShowroomTail");
    // The rover is the one kind that asks for another wheel style.
    m.wheel = BuildWheelMesh(s.wheels.radius, s.wheels.width, s.kind == "rover" ? "big" : "");
    return cache.emplace(&s, std::move(m)).first->second;
}

// The child of that name (the template file's, or a new one when the file leaves it out), placed.
GameObject* Child(const char* name, engine::Transform& parent, const Vector3& position = {}) {
    // Looks at direct children only and takes the first with the name.
    GameObject* g = nullptr;
    for (engine::Transform* t : parent.children())
        if (t->gameObject().name() == name) {
            g = &t->gameObject();
            break;
        }
    if (!g) g = GameObject::Create(name, &parent);
    // Runs for a found child too, so the design's place overrides the one in the template file; a
    // caller that gives no position puts the child at its parent's origin.
    g->transform().SetLocalPosition(position);
    return g;
}

// Reuses a component the template file brought along, so a file may name it without the car ending
// up with two.
template <typename T>
T* Get(GameObject& g) {
    T* c = g.GetComponent<T>();
    return c ? c : g.AddComponent<T>();
}

// Replaces mesh and materials even on a renderer from a file. The mesh is shared between copies of
// the car, so it must not be edited through one of them.
engine::MeshRenderer* Renderer(GameObject& g, std::shared_ptr<engine::Mesh> mesh,
                               std::vector<std::shared_ptr<Material>> materials) {
    auto* r = Get<engine::MeshRenderer>(g);
    r->mesh = std::move(mesh);
    r->SetMaterials(std::move(materials));
    return r;
}

// Ties the object names of one corner to its place on the car. CheckCar spells out the same names,
// so a rename has to be made in both.
struct WheelSpot {
    const char* collider;
    const char* holder;
    const char* mesh;
    float side, axle;  // side −1 left, +1 right; axle 1 front, 0 rear
};
// The order is relied on by index: AssembleCar takes 0 and 1 as the front axle and 2 and 3 as the
// rear one, left before right, and the showroom picks its order from these numbers.
constexpr std::array<WheelSpot, 4> kWheels{{
    {"WheelFL", "FL", "WheelMeshFL", -1.0f, 1.0f},
    {"WheelFR", "FR", "WheelMeshFR", 1.0f, 1.0f},
    {"WheelRL", "RL", "WheelMeshRL", -1.0f, 0.0f},
    {"WheelRR", "RR", "WheelMeshRR", 1.0f, 0.0f},
}};

// With a track of 1.65 and a front axle at 1.5, the front left wheel gets x = -0.825 and z = 1.5.
// The height is a parameter because colliders and visible wheels start at different heights.
Vector3 WheelCentre(const CarDesign& s, const WheelSpot& w, float height) {
    return {w.side * s.wheels.track * 0.5f, height, w.axle > 0.5f ? s.wheels.frontZ : s.wheels.rearZ};
}

// Assigns into the parts the controller already has and leaves its pointers alone, so those parts
// must exist. Each car gets its own copy of the values.
void CopySettings(vehicle::KzVehicleController& v, const CarDesign& s) {
    *v.engine = s.vehicle.engine;
    *v.clutch = s.vehicle.clutch;
    *v.gearbox = s.vehicle.gearbox;
    *v.transmission = s.vehicle.transmission;
    *v.differential = s.vehicle.differential;
    *v.centerDifferential = s.vehicle.centerDifferential;
    *v.interAxleDifferential = s.vehicle.interAxleDifferential;
    *v.torqueSplitter = s.vehicle.torqueSplitter;
    *v.tireFriction = s.vehicle.tireFriction;
    *v.brakes = s.vehicle.brakes;
    *v.steering = s.vehicle.steering;
}

}  // namespace

// May be called again to reload the car files. The component classes come first because the
// template files refer to them by name.
void CarTemplates::Register() {
    // The classes the car template files name.
    engine::ComponentRegistry& registry = engine::ComponentRegistry::Global();
    engine::RegisterRenderComponents(registry);
    engine::RegisterAudioComponents(registry);
    engine::RegisterPhysicsComponents(registry);
    vehicle::RegisterVehicleComponents(registry);
    // Has to come before the old designs are released: a new design could be placed at a freed
    // address and would then find the old car's meshes.
    MeshCache().clear();
    for (int c = 1; c <= kCarCount; ++c) {
        auto design = CarDesign::Load(c);
        // A failed load overwrites an earlier design with null. That car is skipped and the rest
        // are still registered.
        Designs()[static_cast<size_t>(c)] = design ? std::make_shared<const CarDesign>(std::move(*design)) : nullptr;
        // The template functions below capture this pointer by value, which keeps the design alive
        // for as long as they are registered.
        const std::shared_ptr<const CarDesign> s = Designs()[static_cast<size_t>(c)];
        if (!s) continue;
        // The template files (content/Cars/Car<c>.template.json, Cars/Visual/…) hold the trees
        // and call the hooks below; without a file the car is built from code alone.
        const std::string n = std::to_string(c);
        // An empty content path counts as no file, as does a path that is not a regular file.
        if (engine::Resources::ContentPath("Cars/Car" + n + ".template.json").empty() ||
            !std::filesystem::is_regular_file(engine::Resources::ContentPath("Cars/Car" + n + ".template.json")))
            engine::Resources::RegisterTemplate("Cars/Car" + n, [s] { return BuildCar(*s); });
        // Tested on its own, so a car may have a file for the drivable tree and still get its
        // showroom model from code, or the reverse.
        if (!std::filesystem::is_regular_file(engine::Resources::ContentPath("Cars/Visual/Car" + n + ".template.json")))
            engine::Resources::RegisterTemplate("Cars/Visual/Car" + n, [s] { return BuildShowroomModel(*s); });
    }
    // The computed parts of the car templates: { "hook": "car.assemble", "args": { "car": 3 } }.
    auto design = [](const engine::Json& args) {
        // Missing or non-integer arguments become 0, which is no car, so they end in the exception
        // below with "no car 0".
        const int c =
            args.is_object() && args.contains("car") && args["car"].is_number_integer() ? args["car"].get<int>() : 0;
        auto s = Design(c);
        if (!s) throw std::runtime_error("no car " + std::to_string(c) + " (its car file is missing or broken)");
        return s;
    };
    // The design is looked up when the hook runs, not when it is registered. The temporary shared
    // pointer lives to the end of the call expression and so covers the whole assembly.
    engine::SceneLoader::RegisterHook(
        "car.assemble", [design](GameObject& car, const engine::Json& args) { AssembleCar(car, *design(args)); });
    engine::SceneLoader::RegisterHook("car.showroom", [design](GameObject& car, const engine::Json& args) {
        AssembleShowroomModel(car, *design(args));
    });
}

// Null means either a number out of range or a car whose file did not load; callers have to test
// for it.
std::shared_ptr<const CarDesign> CarTemplates::Design(int index) {
    return index >= 1 && index <= kCarCount ? Designs()[static_cast<size_t>(index)] : nullptr;
}

// Build hooks run inside AssembleCar in the order they were added, so one added later doesn't
// touch cars already assembled.
void CarTemplates::AddBuildHook(BuildHook hook) { Hooks().push_back(std::move(hook)); }
void CarTemplates::ClearBuildHooks() { Hooks().clear(); }

// Only makes the root; the rest is the same assembly the template files reach through
// "car.assemble".
GameObject* CarTemplates::BuildCar(const CarDesign& s) {
    GameObject* car = GameObject::Create("Car" + std::to_string(s.index));
    AssembleCar(*car, s);
    return car;
}

// The root may be empty or hold a tree from a template file. The order matters towards the end:
// wheels and sound source must exist before the build hooks run, and the controller is filled
// after them.
void CarTemplates::AssembleCar(GameObject& root, const CarDesign& s) {
    GameObject* car = &root;
    const CarMeshes& meshes = Meshes(s);
    const CarBody& layout = meshes.body;
    auto* rb = Get<engine::Rigidbody>(*car);
    rb->mass = s.mass;
    rb->angularDrag = 0.1f;
    rb->interpolation = engine::RigidbodyInterpolation::Interpolate;

    // Body: collision boxes, the painted renderer and its second painted part.
    GameObject* body = Child("Body", car->transform());
    // The lower box reaches down to the top of the wheels' travel, so that a car resting on its
    // belly still has its wheels' rays starting above the ground.
    const float travelTop = s.wheels.height + s.wheels.suspensionDistance * 0.5f - 0.03f;
    for (size_t i = 0; i < layout.colliders.size(); ++i) {
        // A copy, because the layout is cached and shared by the car's other copies.
        CarBody::Box box = layout.colliders[i];
        const float bottom = box.center.y - box.size.y * 0.5f;
        // Only the first box is stretched, and only downwards. With a wheel height of 0.55 and a
        // travel of 0.22 the limit is 0.55 + 0.11 - 0.03 = 0.63; a box whose bottom is at 0.80
        // grows by 0.17 and its centre drops by 0.085, which leaves its top where it was.
        if (i == 0 && bottom > travelTop) {
            box.size.y += bottom - travelTop;
            box.center.y -= (bottom - travelTop) * 0.5f;
        }
        // Added without looking for an existing one, since a body can have several boxes. A second
        // assembly of the same root would add them again.
        auto* col = body->AddComponent<engine::BoxCollider>();
        col->center = box.center;
        col->size = box.size;
        col->friction = 0.4f;
    }
    // One paint object serves the body and the extra part, so the two match.
    const auto paint = FirstPaint(s);
    GameObject* bodyMesh = Child("BodyMesh", body->transform());
    Renderer(*bodyMesh, meshes.bodyMesh, Materials(s, s.bodySlots, paint));
    if (meshes.extraMesh) {
        // Hangs below BodyMesh because its pieces are drawn relative to the extra origin; without
        // that offset they would sit at the body's origin.
        GameObject* extra = Child(layout.extraName.c_str(), bodyMesh->transform(), layout.extraOrigin);
        Renderer(*extra, meshes.extraMesh, Materials(s, s.extraSlots, paint));
    }

    GameObject* com = Child("CenterOfMass", car->transform(), s.centerOfMass);
    GameObject* aero = Child("Aero", car->transform(), s.centerOfMass);
    auto* surface = Get<vehicle::KzAeroSurface>(*aero);
    surface->dragCoefficient = s.dragCoefficient;
    surface->downforceCoefficient = s.downforceCoefficient;

    // Wheels: the colliders at the middle of their travel, the visible wheels placed by them.
    GameObject* colliders = Child("WheelColliders", car->transform());
    GameObject* wheelMeshes = Child("WheelMeshes", car->transform());
    // Tyre and rim are made once and shared by the four wheels.
    const auto tyre = FirstTyre();
    const auto rim = Plain(s.wheels.rim, 0.8f);
    // Filled in the order of kWheels, which the axle setup at the end depends on.
    std::array<vehicle::KzWheelCollider*, 4> wheels{};
    for (size_t i = 0; i < kWheels.size(); ++i) {
        const WheelSpot& w = kWheels[i];
        GameObject* wc = Child(w.collider, colliders->transform(), WheelCentre(s, w, s.wheels.height));
        auto* col = Get<vehicle::KzWheelCollider>(*wc);
        col->radius = s.wheels.radius;
        col->mass = s.wheels.mass;
        col->suspensionDistance = s.wheels.suspensionDistance;
        col->springRate = s.wheels.springRate;
        col->damperRate = s.wheels.damperRate;
        wheels[i] = col;
        // Starts one tyre radius above the car's origin, so the tyre's lowest point is at y = 0;
        // the collider uses the file's wheel height instead.
        GameObject* holder = Child(w.holder, wheelMeshes->transform(), WheelCentre(s, w, s.wheels.radius));
        GameObject* mesh = Child(w.mesh, holder->transform());
        // The order is fixed by the wheel mesh: sub-mesh 0 is the tyre, sub-mesh 1 the rim.
        Renderer(*mesh, meshes.wheel, {tyre, rim});
        // The collider is given the holder and not the mesh below it, so the mesh keeps its own
        // local place.
        col->wheelTransform = &holder->transform();
    }

    // Lamps: brake and reversing glows off until the level switches them, headlights on.
    GameObject* lights = Child("Lights", car->transform());
    // Sets the enabled flag on reused glows too, so a template file can't leave a lamp lit.
    auto flare = [](GameObject& g, const Color& c, float size, bool on) {
        auto* f = Get<engine::LensFlare>(g);
        f->color = c;
        f->size = size;
        f->enabled = on;
    };
    const char* whites[2] = {"white1", "white2"};
    // Names and places are matched by index, so both arrays must keep the left, right order of
    // CarBody.
    for (size_t i = 0; i < 2; ++i)
        flare(*Child(whites[i], lights->transform(), layout.reverseLamps[i]), {1.0f, 1.0f, 0.95f, 0.9f}, 0.45f, false);
    const char* reds[4] = {"red1", "red2", "red3", "red4"};
    for (size_t i = 0; i < 4; ++i)
        flare(*Child(reds[i], lights->transform(), layout.brakeLamps[i]), {1.0f, 0.08f, 0.05f, 0.9f}, 0.55f, false);

    GameObject* cam3 = Child("Camera3Pos", car->transform(), layout.bonnetCamera);
    Child("Camera3", cam3->transform());
    GameObject* cam4 = Child("Camera4Pos", car->transform(), layout.driverCamera);
    // This child is called Camera3 as well, and CheckCar looks for it under that name.
    Child("Camera3", cam4->transform());

    // Placed towards the nose: a car 4.8 m long gets its engine sound 1.68 m ahead of the origin
    // and 0.8 m up.
    GameObject* sound = Child("EngineSound", car->transform(), {0.0f, 0.8f, s.length * 0.35f});
    auto* source = Get<engine::AudioSource>(*sound);
    // A design without a clip name skips the load and keeps a source with no clip.
    source->clip = s.engineClip.empty() ? nullptr : engine::Resources::Load<engine::AudioClip>(s.engineClip);
    source->loop = true;
    source->playOnAwake = false;
    source->volume = 0.4f;

    // Runs before the controller is filled. A KzAudio or controller added by a hook is found by
    // the lookups below, and the design's settings are written over what a hook put into the
    // controller.
    for (const BuildHook& hook : Hooks()) hook(*car, s);
    // An engine sound on the car plays the car's own clip at the speed it was recorded at.
    if (auto* audio = car->GetComponent<vehicle::KzAudio>()) {
        audio->engineAudioBaseRpm = s.engineAudioBaseRpm;
        // A source chosen by a hook or template file is kept, while the base speed above is always
        // taken from the design.
        if (!audio->engineAudio) audio->engineAudio = source;
    }

    auto* v = Get<vehicle::KzVehicleController>(*car);
    CopySettings(*v, s);
    // Leaves exactly two axles, front then rear, whatever the controller had before.
    v->axles.resize(2);
    v->axles[0].leftWheel = wheels[0];
    v->axles[0].rightWheel = wheels[1];
    v->axles[1].leftWheel = wheels[2];
    v->axles[1].rightWheel = wheels[3];
    v->centerOfMass = &com->transform();
}

// Collects problems as text and carries on after each, so one run lists everything that is wrong
// with the tree.
void CarTemplates::CheckCar(GameObject& car, int index, std::vector<std::string>& problems) {
    struct PaintPlace {
        int body;
        const char* extra;
        int extraSlot;
    };
    // One row per car number, read at index - 1: where paint is expected in the body and, if
    // named, in the extra part. Car 4 has it in body slot 4 and in slot 1 of "tail gate". The rows
    // must follow a change to the slot lists in the car files.
    static constexpr PaintPlace kPlaces[] = {
        {0, "parts", 0}, {5, nullptr, 0}, {0, nullptr, 0}, {4, "tail gate", 1}, {3, nullptr, 0}};
    // Reports a missing object itself and returns null, so callers go on to the component test
    // only when the object exists and one gap gives one message.
    auto need = [&](const std::string& path) -> GameObject* {
        engine::Transform* t = car.transform().Find(path);
        if (!t) problems.push_back("no \"" + path + "\"");
        return t ? &t->gameObject() : nullptr;
    };
    for (const char* w : {"WheelFL", "WheelFR", "WheelRL", "WheelRR"})
        if (GameObject* g = need(std::string("WheelColliders/") + w); g && !g->GetComponent<vehicle::KzWheelCollider>())
            problems.push_back(std::string(w) + " has no KzWheelCollider");
    for (const char* w : {"FL", "FR", "RL", "RR"})
        if (GameObject* g = need(std::string("WheelMeshes/") + w + "/WheelMesh" + w);
            g && !g->GetComponent<engine::MeshRenderer>())
            problems.push_back(std::string("WheelMesh") + w + " has no renderer");
    for (const char* l : {"white1", "white2", "red1", "red2", "red3", "red4"})
        if (GameObject* g = need(std::string("Lights/") + l); g && !g->GetComponent<engine::LensFlare>())
            problems.push_back(std::string(l) + " has no glow");
    need("Camera3Pos/Camera3");
    need("Camera4Pos/Camera3");
    if (!car.GetComponent<vehicle::KzVehicleController>()) problems.push_back("no KzVehicleController");
    // Without a valid car number there is no row to compare with, so the paint tests are left out.
    if (index < 1 || index > kCarCount) return;
    const PaintPlace& place = kPlaces[index - 1];
    auto slots = [&](const std::string& path, int slot) {
        GameObject* g = need(path);
        auto* r = g ? g->GetComponent<engine::MeshRenderer>() : nullptr;
        // Passes only if the renderer has a material at that slot and the sub-mesh there has
        // triangles; a slot nothing was drawn in counts as a problem. The count and the null mesh
        // are tested first because the last term uses both.
        if (g && (!r || static_cast<int>(r->sharedMaterials().size()) <= slot || !r->mesh ||
                  r->mesh->GetTriangles(slot).empty()))
            problems.push_back(path + " has no painted material slot " + std::to_string(slot));
    };
    slots("Body/BodyMesh", place.body);
    if (place.extra) slots(std::string("Body/BodyMesh/") + place.extra, place.extraSlot);
}

GameObject* CarTemplates::BuildShowroomModel(const CarDesign& s) {
    GameObject* car = GameObject::Create("Car" + std::to_string(s.index));
    AssembleShowroomModel(*car, s);
    return car;
}

// Visible parts only: no rigid body, colliders, lamps, sound or build hooks.
void CarTemplates::AssembleShowroomModel(GameObject& root, const CarDesign& s) {
    GameObject* car = &root;
    const CarMeshes& meshes = Meshes(s);
    const auto paint = FirstPaint(s);
    Renderer(*Child("Body", car->transform()), meshes.showroomBody, Materials(s, s.bodySlots, paint));
    if (meshes.showroomTail) {
        // The origin comes from the drivable layout, since the showroom build's own layout is not
        // kept. Tail hangs directly on the root, which gives the same place because Body and
        // BodyMesh sit at zero in the drivable car.
        const CarBody& layout = meshes.body;
        Renderer(*Child("Tail", car->transform(), layout.extraOrigin), meshes.showroomTail,
                 Materials(s, s.extraSlots, paint));
    }
    const auto tyre = FirstTyre();
    const auto rim = Plain(s.wheels.rim, 0.8f);
    // The garage's order: FR, FL, RR, RL.
    for (const size_t i : {size_t{1}, size_t{0}, size_t{3}, size_t{2}}) {
        // The renderer goes straight on the holder, with no inner mesh object as in the drivable
        // car. New children are appended in loop order, so the sequence decides their order under
        // the root.
        GameObject* w = Child(kWheels[i].holder, car->transform(), WheelCentre(s, kWheels[i], s.wheels.radius));
        Renderer(*w, meshes.wheel, {tyre, rim});
    }
}

}  // namespace game
