#pragma once
// The physics components by class name, for scene files: Rigidbody, BoxCollider, SphereCollider,
// CapsuleCollider, MeshCollider, HeightFieldCollider, WheelCollider (and Collider, found but never
// added). Shapes computed from data (meshes, height fields) are set by scene hooks.

namespace engine {

class ComponentRegistry;

void RegisterPhysicsComponents(ComponentRegistry& registry);

}  // namespace engine
