// The garage set behind the menu: a dark eight-sided hall with a tiled floor, a round podium with
// a glowing orange ring, light strips on the walls and three lights (the menu scene brings the
// camera that orbits the car). The template "Menu/Showroom" builds it with the root "Scene" and the stand "CarPos".
#include "game/menu/MenuShowroom.h"

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/math/Mathf.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Texture.h"

#include <cmath>
#include <memory>

namespace game {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Material;
using engine::Mathf;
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
    rs.fogStartDistance = 22.0f;
    rs.fogEndDistance = 60.0f;
    rs.ambientSkyColor = {0.45f, 0.47f, 0.55f};
    rs.ambientGroundColor = {0.22f, 0.2f, 0.2f};
    rs.shadowDistance = 20.0f;

    GameObject* root = GameObject::Create("Scene");
    engine::Transform& rt = root->transform();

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

    // The tiled floor.
    auto floor = Lit(Color(0.8f, 0.8f, 0.82f), 0.05f);
    floor->mainTexture = TileTexture();
    floor->mainTextureScale = {12.0f, 12.0f};
    Part("Floor", rt, MeshBuilder::Plane(48.0f, 48.0f), floor, {0, 0, 0});
    // An eight-sided hall round the podium, so that the orbiting camera finds a wall behind the car
    // from every side: each wall with three light strips and the orange accent line.
    auto wall = Lit(Color(0.16f, 0.17f, 0.2f));
    auto strip = Glow(Color(1.0f, 0.97f, 0.9f), 1.6f);
    auto accent = Glow(Color(1.0f, 0.5f, 0.1f), 1.8f);
    const float apothem = 21.0f, wallHeight = 12.0f;
    const float wallWidth = 2.0f * apothem * std::tan(Mathf::PI / 8.0f) + 0.4f;
    for (int i = 0; i < 8; ++i) {
        const float heading = 45.0f * static_cast<float>(i);
        GameObject* side = GameObject::Create("Wall", &rt);
        side->transform().SetLocalRotation(Quaternion::Euler(0.0f, heading, 0.0f));
        side->transform().SetLocalPosition(side->transform().localRotation() * Vector3(0.0f, 0.0f, apothem));
        engine::Transform& st = side->transform();
        Part("Panel", st, MeshBuilder::Box({wallWidth, wallHeight, 0.4f}), wall, {0, wallHeight * 0.5f, 0});
        for (int k = -1; k <= 1; ++k)
            Part("Wall strip", st, MeshBuilder::Box({0.18f, 7.0f, 0.05f}), strip,
                 {static_cast<float>(k) * 5.0f, 4.6f, -0.23f});
        Part("Wall accent", st, MeshBuilder::Box({wallWidth - 0.6f, 0.12f, 0.05f}), accent, {0, 0.9f, -0.23f});
    }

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
