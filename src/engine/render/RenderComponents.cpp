/*
 * Ties the names used in scene files to the render components and their members. Each Fields()
 * returns a table of names and members, and RegisterRenderComponents enters the classes under
 * their scene names. The same function hooks up "render.settings", through which a scene changes
 * the process-wide RenderSettings. It has to run before a scene that uses these names is loaded.
 */
#include "engine/render/RenderComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/FieldTable.h"
#include "engine/core/SceneLoader.h"
#include "engine/render/Camera.h"
#include "engine/render/LensFlare.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/RenderSettings.h"

#include <stdexcept>

namespace engine {

const FieldTable& Camera::Fields() const {
    // Built on the first call and shared by every Camera. The qualified Component::Fields() asks
    // the base class; a plain Fields() would re-enter this function while its static is still
    // being built. The other Fields() methods follow the same pattern.
    static const auto table = FieldTable::Of<Camera>(
        {
            {"fieldOfView", &Camera::fieldOfView},
            {"nearClipPlane", &Camera::nearClipPlane},
            {"farClipPlane", &Camera::farClipPlane},
            {"backgroundColor", &Camera::backgroundColor},
            {"clearFlags", &Camera::clearFlags, {"Skybox", "SolidColor", "Depth", "Nothing"}},
            {"depth", &Camera::depth},
            {"rect", &Camera::rect},
            {"cullingMask", &Camera::cullingMask},
        },
        &Component::Fields());
    return table;
}

const FieldTable& Light::Fields() const {
    static const auto table = FieldTable::Of<Light>(
        {
            {"type", &Light::type, {"Directional"}},
            {"color", &Light::color},
            {"intensity", &Light::intensity},
            {"shadows", &Light::shadows},
        },
        &Component::Fields());
    return table;
}

const FieldTable& MeshRenderer::Fields() const {
    // Materials go through a getter and a setter instead of a member pointer, so a loaded list
    // passes through SetMaterials. The lambda takes the vector by value and moves it on, which
    // spares another copy of the shared pointers.
    static const auto table = FieldTable::Of<MeshRenderer>(
        {
            {"mesh", &MeshRenderer::mesh},
            {"materials", &MeshRenderer::sharedMaterials,
             [](MeshRenderer& r, std::vector<std::shared_ptr<Material>> m) { r.SetMaterials(std::move(m)); }},
            {"castShadows", &MeshRenderer::castShadows},
            {"receiveShadows", &MeshRenderer::receiveShadows},
        },
        &Component::Fields());
    return table;
}

const FieldTable& LensFlare::Fields() const {
    static const auto table = FieldTable::Of<LensFlare>(
        {
            {"color", &LensFlare::color},
            {"brightness", &LensFlare::brightness},
            {"size", &LensFlare::size},
            {"minPixelSize", &LensFlare::minPixelSize},
        },
        &Component::Fields());
    return table;
}

const FieldTable& ParticleEmitter::Fields() const {
    static const auto table = FieldTable::Of<ParticleEmitter>(
        {
            {"emissionRate", &ParticleEmitter::emissionRate},
            {"maxParticles", &ParticleEmitter::maxParticles},
            {"lifetime", &ParticleEmitter::lifetime},
            {"lifetimeVariation", &ParticleEmitter::lifetimeVariation},
            {"boxSize", &ParticleEmitter::boxSize},
            {"startVelocity", &ParticleEmitter::startVelocity},
            {"velocityVariation", &ParticleEmitter::velocityVariation},
            {"acceleration", &ParticleEmitter::acceleration},
            {"drag", &ParticleEmitter::drag},
            {"startSize", &ParticleEmitter::startSize},
            {"endSize", &ParticleEmitter::endSize},
            {"startColor", &ParticleEmitter::startColor},
            {"endColor", &ParticleEmitter::endColor},
            {"fadeIn", &ParticleEmitter::fadeIn},
            {"playOnAwake", &ParticleEmitter::playOnAwake},
            {"prewarm", &ParticleEmitter::prewarm},
            {"seed", &ParticleEmitter::seed},
        },
        &Component::Fields());
    return table;
}

const OperationTable& ParticleEmitter::Operations() const {
    static const auto table = OperationTable::Of<ParticleEmitter>({
        {"Play", &ParticleEmitter::Play},
        {"Stop", &ParticleEmitter::Stop},
        {"Clear", &ParticleEmitter::Clear},
    });
    return table;
}

namespace {

/// RenderSettings values by name, read with the field codecs.
template <typename V>
bool ReadSetting(const std::string& key, const Json& value, const char* name, V& slot) {
    // False means only that the key is some other setting, which lets the || chain in
    // ApplyRenderSettings try the next name. The whole key must match, so "fogColor" is not taken
    // for "fog".
    if (key != name) return false;
    FieldContext ctx;
    std::string e = fields::Codec<V>::Read(value, slot, ctx);
    // An empty string means the value was read. A bad value throws instead of returning false, or
    // the caller would report a known key as unknown.
    if (!e.empty()) throw std::runtime_error(key + ": " + e);
    return true;
}

// The GameObject is ignored because the settings belong to the whole process. Each value is
// written as soon as it is read, so entries handled before a bad one stay in force when this
// throws. Settings the scene does not name keep their present value.
void ApplyRenderSettings(GameObject&, const Json& args) {
    if (!args.is_object()) throw std::runtime_error("expected an object of RenderSettings values");
    RenderSettings& rs = RenderSettings::current();
    for (const auto& [key, value] : args.items()) {
        // JSON has no comments, so a key beginning with // serves as a note and is passed over
        // before it can count as unknown.
        if (key.starts_with("//")) continue;
        bool known = ReadSetting(key, value, "ambientSkyColor", rs.ambientSkyColor) ||
                     ReadSetting(key, value, "ambientGroundColor", rs.ambientGroundColor) ||
                     ReadSetting(key, value, "ambientIntensity", rs.ambientIntensity) ||
                     ReadSetting(key, value, "skyTopColor", rs.skyTopColor) ||
                     ReadSetting(key, value, "skyHorizonColor", rs.skyHorizonColor) ||
                     ReadSetting(key, value, "skyGroundColor", rs.skyGroundColor) ||
                     ReadSetting(key, value, "sunGlow", rs.sunGlow) || ReadSetting(key, value, "fog", rs.fog) ||
                     ReadSetting(key, value, "fogColor", rs.fogColor) ||
                     ReadSetting(key, value, "fogStartDistance", rs.fogStartDistance) ||
                     ReadSetting(key, value, "fogEndDistance", rs.fogEndDistance) ||
                     ReadSetting(key, value, "fogDensity", rs.fogDensity) ||
                     ReadSetting(key, value, "shadows", rs.shadows) ||
                     ReadSetting(key, value, "shadowDistance", rs.shadowDistance) ||
                     ReadSetting(key, value, "shadowResolution", rs.shadowResolution) ||
                     ReadSetting(key, value, "shadowStrength", rs.shadowStrength);
        // The enum is read by its place in the list: "Exponential" gives 1, which the cast turns
        // into FogMode::Exponential. The names must stay in the order of the enum.
        if (key == "fogMode") {
            int mode = 0;
            std::string e = fields::ReadEnum(value, {"Linear", "Exponential"}, mode);
            if (!e.empty()) throw std::runtime_error("fogMode: " + e);
            rs.fogMode = static_cast<RenderSettings::FogMode>(mode);
            known = true;
        }
        if (!known) throw std::runtime_error("unknown render setting '" + key + "'");
    }
}

}  // namespace

void RegisterRenderComponents(ComponentRegistry& r) {
    r.Register<Camera>("Camera")
        .Register<Light>("Light")
        .Register<MeshRenderer>("MeshRenderer")
        .Register<LensFlare>("LensFlare")
        .Register<ParticleEmitter>("ParticleEmitter");
    SceneLoader::RegisterHook("render.settings", &ApplyRenderSettings);
}

}  // namespace engine
