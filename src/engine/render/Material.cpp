/*
 * Picks a shading model from the text of a shader name.
 */
#include "engine/render/Material.h"

namespace engine {

Material::Shading Material::ShadingForShaderName(const std::string& shaderName) {
    // Tested first, so "Unlit/Self-Illumin" gives SelfLit.
    if (shaderName.find("Self-Illumin") != std::string::npos) return Shading::SelfLit;
    // Searching back from position 0 matches only a prefix: "My/Unlit" gives Lit.
    if (shaderName.rfind("Unlit", 0) == 0) return Shading::Unlit;
    return Shading::Lit;
}

std::shared_ptr<Material> Material::FromShaderName(const std::string& shaderName) {
    auto m = std::make_shared<Material>(ShadingForShaderName(shaderName));
    m->name = shaderName;
    return m;
}

}  // namespace engine
