/*
 * Turns the wheel states of a vehicle on the same object into cone meshes standing at the contact
 * points. Enabling looks up the vehicle and builds one set of child cones per wheel, all at scale
 * zero and sharing one mesh and one material per colour. The late update then reads the wheel
 * states and writes position, rotation and scale to those cones, so no object is created while it
 * runs. The set is sized only on enabling and emptied on disabling.
 */
#include "vehicle/diagnostics/KzForceCones.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "vehicle/components/KzVehicleBase.h"
#include "vehicle/components/KzWheelCollider.h"
#include "vehicle/diagnostics/ColorTable.h"
#include "vehicle/sim/CommonTools.h"

#include <cmath>
#include <map>

namespace vehicle {

using engine::Vector3;
using Palette = ColorTable::Entry;

namespace {

// Position and rotation are set in world space but scale is local, so a scaled parent changes the
// drawn length as well. A direction shorter than about 1e-6 keeps the previous rotation, since it
// cannot be normalized meaningfully.
void Place(engine::Transform* cone, const Vector3& point, const Vector3& direction, const Vector3& scale) {
    if (cone == nullptr) return;
    cone->SetPosition(point);
    if (direction.sqrMagnitude() > 1e-12f) {
        // Any up that is not along the direction keeps LookRotation well defined.
        const Vector3 d = direction.normalized();
        const Vector3 up = std::fabs(Vector3::Dot(d, Vector3::up())) > 0.99f ? Vector3::forward() : Vector3::up();
        cone->SetRotation(engine::Quaternion::LookRotation(d, up));
    }
    cone->SetLocalScale(scale);
}

// Scale zero hides the cone but keeps the object, so the next Place call brings it back just by
// writing a new scale.
void Hide(engine::Transform* cone) {
    if (cone != nullptr) cone->SetLocalScale(Vector3::zero());
}

}  // namespace

// Built on the first call and then shared, so changing the returned mesh changes every cone. The
// tip lies at the origin, which keeps it on the contact point at whatever scale, and the length
// along z is 1, so the scale is the length.
std::shared_ptr<engine::Mesh> KzForceCones::ConeMesh() {
    static const std::shared_ptr<engine::Mesh> mesh = [] {
        auto m = std::make_shared<engine::Mesh>();
        m->name = "ForceCone";
        for (int k = 0; k < 8; ++k) {
            const float a = static_cast<float>(k) * 2.0f * engine::Mathf::PI / 8.0f;
            m->vertices.emplace_back(0.04f * std::sin(a), 0.04f * std::cos(a), 1.0f);
        }
        m->vertices.emplace_back(0.0f, 0.0f, 0.0f);  // 8: the tip
        m->vertices.emplace_back(0.0f, 0.0f, 1.0f);  // 9: the base centre
        m->uv.assign(10, engine::Vector2(0.0f, 0.0f));
        std::vector<std::uint32_t> tris;
        for (std::uint32_t k = 0; k < 8; ++k) {
            // Wraps the ring: for k = 7 the neighbour is 0, which closes the cone. The base
            // triangle takes the two ring vertices in the opposite order to the side triangle, so
            // the two face outward on their own sides.
            const std::uint32_t n = (k + 1) % 8;
            tris.insert(tris.end(), {8, k, n, 9, n, k});
        }
        m->SetTriangles(std::move(tris));
        m->RecalculateNormals();
        m->RecalculateBounds();
        return m;
    }();
    return mesh;
}

// In linear mode 2000 N with baseLength 1 gives 2000 * 0.001 * 1 = 2, a cone 2 long with a base
// radius of 0.08. The sign is kept there, and a negative scale mirrors the cone through its tip so
// it points the other way.
Vector3 KzForceCones::ScaledForce(float force) const {
    const float s = useLogScale ? CommonTools::Lin2Log(force) * baseLength * 0.25f : force * 0.001f * baseLength;
    return {s, s, s};
}

engine::Transform* KzForceCones::CreateConeObject(const std::string& name, const engine::Color& color) {
    // One material per colour, shared by every cone of that colour.
    static std::map<std::uint32_t, std::shared_ptr<engine::Material>> materials;
    // Looking up a new colour inserts an empty pointer, and the reference lets the block below
    // fill that same slot. The map is static, so materials outlive the cones and are reused on the
    // next enable.
    auto& material = materials[color.ToRGBA32()];
    if (!material) {
        material = engine::Material::FromShaderName("Self-Illumin/Diffuse");
        material->name = "ForceCone";
        material->color = color;
        material->doubleSided = true;  // a negative scale turns the cone inside out
    }
    engine::GameObject* go = engine::GameObject::Create(name, &transform());
    auto* renderer = go->AddComponent<engine::MeshRenderer>(ConeMesh(), material);
    renderer->castShadows = false;
    renderer->receiveShadows = false;
    go->transform().SetLocalPosition(Vector3::zero());
    go->transform().SetLocalScale(Vector3::zero());
    return &go->transform();
}

void KzForceCones::OnEnable() {
    m_vehicle = gameObject().GetComponent<KzVehicleBase>();
    if (m_vehicle == nullptr) {
        // Nothing to show: the component stays enabled and idle, so adding a vehicle later and
        // enabling it again works.
        engine::Debug::LogError("No vehicle controller component found");
        return;
    }
    // Clears cones left by an earlier enable; resizing over them would lose track of their
    // objects.
    DestroyCones();
    const std::size_t wheels = m_vehicle->wheelsState().size();
    m_wheelCones.resize(wheels);
    for (std::size_t i = 0; i < wheels; ++i) {
        const std::string n = std::to_string(i);
        Cones& c = m_wheelCones[i];
        c.red = CreateConeObject(n + "_red", ColorTable::Get(Palette::SolidRed));
        c.green = CreateConeObject(n + "_green", ColorTable::Get(Palette::SolidGreen));
        c.blue = CreateConeObject(n + "_blue", ColorTable::Get(Palette::SolidBlue));
        c.gray = CreateConeObject(n + "_gray", ColorTable::Get(Palette::Blue));
    }
}

void KzForceCones::OnDisable() { DestroyCones(); }

void KzForceCones::DestroyCones() {
    for (Cones& c : m_wheelCones)
        for (engine::Transform* t : {c.red, c.green, c.blue, c.gray})
            if (t != nullptr) engine::Destroy(&t->gameObject());
    // Drops the pointers together with the objects, so a later update finds an empty list and
    // touches nothing.
    m_wheelCones.clear();
}

void KzForceCones::LateUpdate() {
    if (m_vehicle == nullptr) return;
    auto& states = m_vehicle->wheelsState();
    // The vehicle's wheel count may differ from the one seen on enabling; wheels without cones are
    // skipped until the next enable.
    const std::size_t n = std::min(states.size(), m_wheelCones.size());
    for (std::size_t i = 0; i < n; ++i) {
        const KzVehicleBase::WheelState& ws = states[i];
        Cones& c = m_wheelCones[i];
        // A copy, because the collider's contact point overwrites it and the vehicle's own state
        // must stay as it is.
        engine::WheelHit hit = ws.hit;
        if (ws.wheelCol != nullptr) ws.wheelCol->GetContactPoint(hit);
        for (engine::Transform* t : {c.red, c.green, c.blue, c.gray})
            if (t != nullptr) t->SetPosition(hit.point);

        if (showDownForce)
            Place(c.gray, hit.point, hit.normal, ScaledForce(ws.downForce));
        else
            Hide(c.gray);

        if (!showTireForce) {
            Hide(c.red);
            Hide(c.green);
            Hide(c.blue);
        } else if (combinedTireForce) {
            // The signs of both components go into the direction, so the length can use the plain
            // magnitude: x = 300 and y = 400 give 500 N, or 0.5 in linear mode.
            const Vector3 dir = hit.forwardDir * ws.tireForce.y + hit.sidewaysDir * ws.tireForce.x;
            Place(c.green, hit.point, dir, ScaledForce(ws.tireForce.magnitude()));
            Hide(c.red);
            Hide(c.blue);  // a cone left from the separate mode would show a force of the past
        } else {
            // Here the axes stay fixed and the signed component sets the scale, so a negative
            // lateral force flips the red cone to the opposite side.
            Place(c.red, hit.point, hit.sidewaysDir, ScaledForce(ws.tireForce.x));
            Place(c.blue, hit.point, hit.forwardDir, ScaledForce(ws.tireForce.y));
            Hide(c.green);
        }
    }
}

}  // namespace vehicle
