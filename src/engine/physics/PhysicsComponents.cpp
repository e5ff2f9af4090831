/*
 * Builds the tables that expose component settings by name and registers the component classes
 * under their names. Each table is built on the first call and is given its base class's table, so
 * shared settings are listed once. HeightFieldCollider has no table of its own and answers with
 * Collider's.
 */
#include "engine/physics/PhysicsComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/FieldTable.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/HeightFieldCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/WheelCollider.h"

namespace engine {

// SameSettings compares these four with the values the shape was built from, so a change made
// through the table reaches Bullet at the next sync, by a rebuild.
const FieldTable& Collider::Fields() const {
    static const auto table = FieldTable::Of<Collider>(
        {
            {"isTrigger", &Collider::isTrigger},
            {"friction", &Collider::friction},
            {"bounciness", &Collider::bounciness},
            {"center", &Collider::center},
        },
        &Component::Fields());
    return table;
}

const FieldTable& BoxCollider::Fields() const {
    // The qualified Collider::Fields() skips virtual dispatch; a plain Fields() would re-enter
    // this table's own initialisation. It returns a static table, so the address stays valid.
    static const auto table = FieldTable::Of<BoxCollider>({{"size", &BoxCollider::size}}, &Collider::Fields());
    return table;
}

const FieldTable& SphereCollider::Fields() const {
    static const auto table =
        FieldTable::Of<SphereCollider>({{"radius", &SphereCollider::radius}}, &Collider::Fields());
    return table;
}

const FieldTable& CapsuleCollider::Fields() const {
    static const auto table = FieldTable::Of<CapsuleCollider>(
        {
            {"radius", &CapsuleCollider::radius},
            {"height", &CapsuleCollider::height},
            {"direction", &CapsuleCollider::direction},
        },
        &Collider::Fields());
    return table;
}

const FieldTable& MeshCollider::Fields() const {
    // convex feeds ShapeKey; the vertices and triangles come through SetMesh instead.
    static const auto table = FieldTable::Of<MeshCollider>({{"convex", &MeshCollider::convex}}, &Collider::Fields());
    return table;
}

const FieldTable& Rigidbody::Fields() const {
    // Settings such as mass and drag are plain members, which ApplySettings compares with the
    // values last pushed to Bullet. centerOfMass is written through SetCenterOfMass instead;
    // ApplySettings makes no such comparison for it.
    static const auto table = FieldTable::Of<Rigidbody>(
        {
            {"mass", &Rigidbody::mass},
            {"drag", &Rigidbody::drag},
            {"angularDrag", &Rigidbody::angularDrag},
            {"maxAngularVelocity", &Rigidbody::maxAngularVelocity},
            {"useGravity", &Rigidbody::useGravity},
            {"isKinematic", &Rigidbody::isKinematic},
            {"interpolation", &Rigidbody::interpolation, {"None", "Interpolate"}},
            {"continuousCollision", &Rigidbody::continuousCollision},
            {"constraints", &Rigidbody::constraints},  // RigidbodyConstraints bits
            {"centerOfMass", &Rigidbody::centerOfMass, &Rigidbody::SetCenterOfMass},
        },
        &Component::Fields());
    return table;
}

const FieldTable& WheelCollider::Fields() const {
    using W = WheelCollider;
    // The spring's values sit one struct deeper, where a pointer to a WheelCollider member cannot
    // reach, so each has a pair of small functions to read and write it.
    static const auto table = FieldTable::Of<W>(
        {
            {"center", &W::center},
            {"radius", &W::radius},
            {"suspensionDistance", &W::suspensionDistance},
            {"suspensionSpring.spring", [](const W& w) { return w.suspensionSpring.spring; },
             [](W& w, float v) { w.suspensionSpring.spring = v; }},
            {"suspensionSpring.damper", [](const W& w) { return w.suspensionSpring.damper; },
             [](W& w, float v) { w.suspensionSpring.damper = v; }},
            {"suspensionSpring.targetPosition", [](const W& w) { return w.suspensionSpring.targetPosition; },
             [](W& w, float v) { w.suspensionSpring.targetPosition = v; }},
            {"forceAppPointDistance", &W::forceAppPointDistance},
            {"steerAngle", &W::steerAngle},
            {"mass", &W::mass},
            {"wheelDampingRate", &W::wheelDampingRate},
            {"motorTorque", &W::motorTorque},
            {"brakeTorque", &W::brakeTorque},
        },
        &Component::Fields());
    return table;
}

void RegisterPhysicsComponents(ComponentRegistry& r) {
    // A MeshCollider or HeightFieldCollider created by name starts without data: its CreateShape
    // returns null, so it collides with nothing until SetMesh or SetHeights supplies some.
    r.Register<Rigidbody>("Rigidbody")
        .Register<BoxCollider>("BoxCollider")
        .Register<SphereCollider>("SphereCollider")
        .Register<CapsuleCollider>("CapsuleCollider")
        .Register<MeshCollider>("MeshCollider")
        .Register<HeightFieldCollider>("HeightFieldCollider")
        .Register<WheelCollider>("WheelCollider")
        .RegisterBase<Collider>("Collider");
}

}  // namespace engine
