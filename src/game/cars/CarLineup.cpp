/*
 * Builds a viewing scene with sky, grass, the cars in a row, a camera and two lights, and
 * registers it together with the car templates. RegisterCarContent has to run first, because the
 * scene builder loads the templates by name. The scenario from the command line picks the camera
 * place and whether the cars stand turned or straight.
 */
#include "game/cars/CarLineup.h"

#include "engine/core/CommandLine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/math/Mathf.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Texture.h"
#include "game/cars/CarTemplates.h"
#include "game/content/ContentCheck.h"

namespace game {

using engine::Color;
using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;

namespace {

// Mixes broad and fine noise into a brightness that tints one green. With noise in 0..1 the
// brightness v runs from 0.8 to 1.1, so the green channel stays between about 0.45 and 0.62.
std::shared_ptr<engine::Texture> GrassTexture() {
    auto tex = std::make_shared<engine::Texture>(128, 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            // The weights 0.6 and 0.4 add up to 1, so the mix keeps the range of a single noise
            // value.
            const float n = engine::Mathf::PerlinNoise(x * 0.09f, y * 0.09f) * 0.6f +
                            engine::Mathf::PerlinNoise(x * 0.4f + 7.0f, y * 0.4f) * 0.4f;
            const float v = 0.8f + 0.3f * n;
            tex->SetPixel(x, y, {0.36f * v, 0.56f * v, 0.22f * v, 1.0f});
        }
    tex->Apply();
    return tex;
}

void BuildLineup() {
    engine::RenderSettings& rs = engine::RenderSettings::current();
    rs.skyTopColor = {0.22f, 0.45f, 0.82f};
    rs.skyHorizonColor = {0.78f, 0.85f, 0.9f};
    rs.skyGroundColor = {0.5f, 0.55f, 0.4f};
    rs.fogColor = {0.76f, 0.82f, 0.86f};
    rs.fogStartDistance = 40.0f;
    rs.fogEndDistance = 220.0f;
    rs.ambientSkyColor = {0.45f, 0.5f, 0.6f};
    rs.ambientGroundColor = {0.3f, 0.3f, 0.22f};
    rs.shadowDistance = 50.0f;

    GameObject* ground = GameObject::Create("Ground");
    auto* col = ground->AddComponent<engine::BoxCollider>();
    col->size = {400.0f, 1.0f, 400.0f};
    // Half the box's 1 m thickness below zero, which puts its top face at y = 0.
    col->center = {0.0f, -0.5f, 0.0f};
    auto grass = std::make_shared<engine::Material>();
    grass->mainTexture = GrassTexture();
    grass->mainTextureScale = {40.0f, 40.0f};
    ground->AddComponent<engine::MeshRenderer>(engine::MeshBuilder::Plane(400.0f, 400.0f, 4, 4))->SetMaterial(grass);

    const std::string view = engine::CommandLine::scenario();
    for (int c = 1; c <= CarTemplates::kCarCount; ++c) {
        // Car 1 stands at x = 8.4, car 3 at 0 and car 5 at -8.4.
        const float x = (3.0f - static_cast<float>(c)) * 4.2f;  // car 1 on the left as the camera sees them
        // The cars start 5 cm up, so they don't begin sunk into the ground. They are turned by 18
        // degrees except in the side view.
        engine::Instantiate(engine::Resources::Load<engine::Template>("Cars/Car" + std::to_string(c)), {x, 0.05f, 0.0f},
                            Quaternion::Euler(0.0f, view == "side" ? 0.0f : -18.0f, 0.0f));
    }

    GameObject* camera = GameObject::Create("Main Camera");
    camera->SetTag("MainCamera");
    // A scenario other than "rear" or "side", or none, gets the front view.
    if (view == "rear")
        camera->transform().SetLocalPosition({2.0f, 4.6f, -17.0f});
    else if (view == "side")
        camera->transform().SetLocalPosition({-2.0f, 2.6f, 13.0f});
    else
        camera->transform().SetLocalPosition({-2.0f, 4.8f, 16.5f});
    // Has to follow the position, since the direction is worked out from where the camera stands.
    camera->transform().LookAt({0.0f, 0.9f, 0.0f});
    auto* cam = camera->AddComponent<engine::Camera>();
    cam->fieldOfView = 50.0f;
    // Lies beyond the fog's end at 220 m, so distant ground fades out before it is clipped.
    cam->farClipPlane = 400.0f;

    GameObject* sun = GameObject::Create("Sun");
    sun->transform().SetLocalRotation(Quaternion::Euler(42.0f, 150.0f, 0.0f));
    auto* light = sun->AddComponent<engine::Light>();
    light->color = {1.0f, 0.95f, 0.85f};
    light->intensity = 1.05f;
    GameObject* fill = GameObject::Create("Fill light");
    fill->transform().SetLocalRotation(Quaternion::Euler(25.0f, -40.0f, 0.0f));
    auto* fillLight = fill->AddComponent<engine::Light>();
    fillLight->color = {0.55f, 0.62f, 0.8f};
    fillLight->intensity = 0.3f;
    // Keeps a second set of shadows, pointing another way than the sun's, off the grass.
    fillLight->shadows = false;
}

}  // namespace

void RegisterCarContent() {
    CarTemplates::Register();
    // The check gets only a path, so the car number is taken from the last digit in it:
    // "Cars/Car3" gives 3. A path without a digit gives 0, for which CheckCar still looks at the
    // wheels, lamps and cameras but skips the paint slots.
    RegisterTemplateCheck("car", [](GameObject& root, const std::string& path, std::vector<std::string>& problems) {
        const auto digit = path.find_last_of("0123456789");
        const int index = digit == std::string::npos ? 0 : path[digit] - '0';
        CarTemplates::CheckCar(root, index, problems);
    });
    engine::SceneManager::RegisterScene("CarLineup", BuildLineup);
}

}  // namespace game
