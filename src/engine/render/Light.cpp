/*
 * Enters the light in RenderRegistry on enable and removes it on disable or destruction;
 * allLights() reads that registry's list, and direction() follows the transform.
 */
#include "engine/render/Light.h"

#include "engine/core/Transform.h"
#include "engine/render/RenderRegistry.h"

namespace engine {

Light::~Light() { RenderRegistry::Remove(this); }
void Light::OnEnable() { RenderRegistry::Add(this); }
void Light::OnDisable() { RenderRegistry::Remove(this); }

Vector3 Light::direction() const { return transform().forward().normalized(); }

const std::vector<Light*>& Light::allLights() { return RenderRegistry::List<Light>(); }

}  // namespace engine
