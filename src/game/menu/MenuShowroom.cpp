// The garage set behind the menu: a dark showroom with a tiled floor, a round podium with a
// glowing orange ring, light strips on the walls and ceiling, a camera on the car and three
// lights. The template "Menu/Showroom" builds it with the root "Scene" and the stand "CarPos".
#include "game/menu/MenuShowroom.h"

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Texture.h"

#include <memory>

namespace game {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Material;
using engine::MeshBuilder;
using engine::Quaternion;
using engine::Vector3;

std::shared_ptr<Material> Lit(Color c, float specular = 0.0f) {
    auto m = std::make_shared<Material>(Material::Shading::Lit, c);
    m->specular = specular;
    return m;
}

std::shared_ptr<Material> Glow(Color c, float emission) {
    auto m = std::make_shared<Material>(Material::Shading::SelfLit, c);
    m->emission = emission;
    return m;
}

// Floor tiles: light seams on dark concrete.
std::shared_ptr<engine::Texture> TileTexture() {
    const int n = 64;
    auto tex = std::make_shared<engine::Texture>(n, n, Color::white());
    tex->name = "ShowroomTiles";
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const bool seam = x < 2 || y < 2;
            const float grain = 0.92f + 0.08f * static_cast<float>((x * 7 + y * 13) % 5) / 4.0f;
            tex->SetPixel(x, y, seam ? Color(0.42f, 0.43f, 0.47f) : Color(0.30f * grain, 0.31f * grain, 0.34f * grain));
        }
    tex->Apply();
    return tex;
}

GameObject* Part(const char* name, engine::Transform& parent, std::shared_ptr<engine::Mesh> mesh,
                 std::shared_ptr<Material> mat, const Vector3& pos, const Quaternion& rot = Quaternion::identity()) {
    GameObject* go = GameObject::Create(name, &parent);
    go->transform().SetLocalPosition(pos);
    go->transform().SetLocalRotation(rot);
    go->AddComponent<engine::MeshRenderer>(std::move(mesh), std::move(mat));
    return go;
}

GameObject* BuildShowroom() {
    engine::RenderSettings& rs = engine::RenderSettings::current();
    rs.skyTopColor = {0.05f, 0.06f, 0.08f};
    rs.skyHorizonColor = {0.12f, 0.13f, 0.16f};
    rs.skyGroundColor = {0.05f, 0.05f, 0.06f};
    rs.sunGlow = 0.0f;
    rs.fogColor = {0.08f, 0.09f, 0.11f};
    rs.fogStartDistance = 14.0f;
    rs.fogEndDistance = 40.0f;
    rs.ambientSkyColor = {0.45f, 0.47f, 0.55f};
    rs.ambientGroundColor = {0.22f, 0.2f, 0.2f};
    rs.shadowDistance = 20.0f;

    GameObject* root = GameObject::Create("Scene");
    engine::Transform& rt = root->transform();

    // The camera looks at the stand from the front, a little from above; the car sits in the
    // middle of the screen between the garage panels.
    GameObject* camera = GameObject::Create("Main Camera", &rt);
    camera->SetTag("MainCamera");
    camera->transform().SetLocalPosition({0.0f, 3.4f, -15.5f});
    camera->transform().LookAt({0.0f, 1.0f, 0.0f});
    auto* cam = camera->AddComponent<engine::Camera>();
    cam->fieldOfView = 34.0f;
    cam->farClipPlane = 80.0f;

    GameObject* key = GameObject::Create("Key light", &rt);
    key->transform().SetLocalRotation(Quaternion::Euler(48.0f, 35.0f, 0.0f));
    auto* keyLight = key->AddComponent<engine::Light>();
    keyLight->color = {1.0f, 0.96f, 0.9f};
    keyLight->intensity = 1.1f;
    GameObject* fill = GameObject::Create("Fill light", &rt);
    fill->transform().SetLocalRotation(Quaternion::Euler(20.0f, -50.0f, 0.0f));
    auto* fillLight = fill->AddComponent<engine::Light>();
    fillLight->color = {0.55f, 0.65f, 0.9f};
    fillLight->intensity = 0.45f;
    fillLight->shadows = false;
    GameObject* rim = GameObject::Create("Rim light", &rt);
    rim->transform().SetLocalRotation(Quaternion::Euler(25.0f, 180.0f, 0.0f));
    auto* rimLight = rim->AddComponent<engine::Light>();
    rimLight->color = {1.0f, 0.7f, 0.4f};
    rimLight->intensity = 0.35f;
    rimLight->shadows = false;

    // Floor, walls and ceiling strips.
    auto floor = Lit(Color(0.8f, 0.8f, 0.82f), 0.05f);
    floor->mainTexture = TileTexture();
    floor->mainTextureScale = {12.0f, 12.0f};
    Part("Floor", rt, MeshBuilder::Plane(48.0f, 48.0f), floor, {0, 0, 0});
    auto wall = Lit(Color(0.16f, 0.17f, 0.2f));
    Part("Back wall", rt, MeshBuilder::Box({30.0f, 9.0f, 0.4f}), wall, {0, 4.5f, 9.0f});
    Part("Left wall", rt, MeshBuilder::Box({0.4f, 9.0f, 24.0f}), wall, {-12.0f, 4.5f, 0});
    Part("Right wall", rt, MeshBuilder::Box({0.4f, 9.0f, 24.0f}), wall, {12.0f, 4.5f, 0});
    auto strip = Glow(Color(1.0f, 0.97f, 0.9f), 1.6f);
    for (int i = -2; i <= 2; ++i)
        Part("Wall strip", rt, MeshBuilder::Box({0.18f, 5.5f, 0.05f}), strip,
             {static_cast<float>(i) * 4.2f, 3.6f, 8.76f});
    auto accent = Glow(Color(1.0f, 0.5f, 0.1f), 1.8f);
    Part("Wall accent", rt, MeshBuilder::Box({26.0f, 0.12f, 0.05f}), accent, {0, 0.9f, 8.76f});

    // The podium: a dark disc on a glowing ring.
    const Quaternion upright = Quaternion::Euler(0.0f, 0.0f, 90.0f);  // the cylinder's axis x -> y
    Part("Podium ring", rt, MeshBuilder::Cylinder(3.45f, 0.08f, 64), accent, {0, 0.06f, 0}, upright);
    Part("Podium", rt, MeshBuilder::Cylinder(3.3f, 0.36f, 64), Lit(Color(0.2f, 0.21f, 0.24f), 0.5f), {0, 0.18f, 0},
         upright);
    Part("Podium top", rt, MeshBuilder::Cylinder(3.0f, 0.04f, 64), Lit(Color(0.32f, 0.33f, 0.37f), 0.6f), {0, 0.38f, 0},
         upright);

    GameObject* stand = GameObject::Create("CarPos", &rt);
    stand->transform().SetLocalPosition({0.0f, 0.4f, 0.0f});
    stand->transform().SetLocalRotation(Quaternion::Euler(0.0f, 215.0f, 0.0f));
    return root;
}

}  // namespace

void RegisterMenuShowroom() { engine::Resources::RegisterTemplate("Menu/Showroom", &BuildShowroom); }

}  // namespace game
