#pragma once
// The render components by class name, for scene files: Camera, Light, MeshRenderer, LensFlare,
// ParticleEmitter; and the scene hook "render.settings" (args: any RenderSettings values by name,
// e.g. {"fogColor": [0.78, 0.8, 0.8], "fogEndDistance": 190, "shadows": false}).

namespace engine {

class ComponentRegistry;

void RegisterRenderComponents(ComponentRegistry& registry);

}  // namespace engine
