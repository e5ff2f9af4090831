/*
 * Lists the flare in RenderRegistry from enable to disable; the destructor removes it as well.
 */
#include "engine/render/LensFlare.h"

#include "engine/render/RenderRegistry.h"

namespace engine {

LensFlare::~LensFlare() { RenderRegistry::Remove(this); }
void LensFlare::OnEnable() { RenderRegistry::Add(this); }
void LensFlare::OnDisable() { RenderRegistry::Remove(this); }

}  // namespace engine
