// Level set-up: the road materials and scenery by level range, the marker swap, the start pose.

#include "LevelFixture.h"

#include "engine/render/Material.h"

#include <cmath>
#include <map>

namespace game::testing {
namespace {

// Named stand-ins for the road materials and scenery templates the set-up loads.
struct Dressing {
    // Keyed by resource path. The map shares ownership with Resources, so the tests can compare a
    // renderer's slots with these by pointer.
    std::map<std::string, std::shared_ptr<engine::Material>> materials;
    Dressing() {
        // A separate Material object for each path is what tells the slots apart: the materials
        // are otherwise identical, and the checks compare addresses, not contents.
        for (const char* path : {"Textures/Road/asphalt", "Textures/Road/edge1_dirt", "Textures/Road/road1_dirt",
                                 "Textures/Road/edge2_stone", "Textures/Road/road2_stone", "Textures/Road/edge4_desert",
                                 "Textures/Road/road4_desert"}) {
            auto m = std::make_shared<engine::Material>();
            materials[path] = m;
            engine::Resources::Register<engine::Material>(path, m);
        }
        // The + 4 skips "Env/", so the template "Env/Forest" builds an object named "Scenery
        // Forest", which the test can find by name.
        for (const char* env : {"Env/Forest", "Env/Rock", "Env/Desert", "Env/DesertParticle"})
            engine::Resources::RegisterTemplate(
                env, [env] { return GameObject::Create(std::string("Scenery ") + (env + 4)); });
    }
    // A path outside the list above yields null, since the map's own operator[] inserts an empty
    // entry for it.
    std::shared_ptr<engine::Material> operator[](const char* p) { return materials[p]; }
};

// A piece that is not in the level gives an empty list, so callers check the size before they
// index. The renderer itself is taken for granted: BuildLevel adds one to each named piece.
std::vector<std::shared_ptr<engine::Material>> SlotsOf(const char* name) {
    GameObject* go = GameObject::Find(std::string("Level/") + name);
    return go ? go->GetComponent<engine::MeshRenderer>()->sharedMaterials()
              : std::vector<std::shared_ptr<engine::Material>>{};
}

TEST(LevelDressing, RoadMaterialsAndSceneryByLevel) {
    LevelWorld w;
    Dressing d;
    Layout l;
    l.rendererNames = {"Road_4_a", "Road_45_b"};
    struct Case {
        int level;
        const char* scenery;
        const char* slot0;  // of the plain piece; the marker piece gets the two swapped
        const char* slot1;
        bool swap;
    } cases[] = {
        {3, "Env/Forest", "Textures/Road/asphalt", "Textures/Road/asphalt", false},
        {8, "Env/Rock", "Textures/Road/edge2_stone", "Textures/Road/road2_stone", true},
        {10, "Env/Desert", "Textures/Road/edge4_desert", "Textures/Road/road4_desert", true},
        {31, "Env/Forest", "Textures/Road/edge1_dirt", "Textures/Road/road1_dirt", true},
    };
    // One world serves all the cases: each pass registers the layout under its own level number
    // and loads "Game" anew.
    for (const Case& c : cases) {
        w.SetLevel(c.level, l);
        w.Play(c.level);
        EXPECT_NE(GameObject::Find(std::string("Scenery ") + (c.scenery + 4)), nullptr) << c.level;
        const auto plain = SlotsOf("Road_4_a");  // "_4" alone is no marker
        ASSERT_EQ(plain.size(), 2u) << c.level;
        EXPECT_EQ(plain[0], d[c.slot0]) << c.level;
        EXPECT_EQ(plain[1], d[c.slot1]) << c.level;
        const auto marked = SlotsOf("Road_45_b");
        ASSERT_EQ(marked.size(), 2u) << c.level;
        // Level 8, for example, expects road2_stone then edge2_stone here, the reverse of the
        // plain piece.
        EXPECT_EQ(marked[0], d[c.swap ? c.slot1 : c.slot0]) << c.level;
        EXPECT_EQ(marked[1], d[c.swap ? c.slot0 : c.slot1]) << c.level;
    }
    // The second series keeps its own road materials.
    w.SetLevel(55, l);
    w.Play(55);
    EXPECT_NE(GameObject::Find("Scenery Forest"), nullptr);
    // The size test comes first so that slot 0 is not read from an empty list.
    EXPECT_TRUE(SlotsOf("Road_45_b").size() < 2 || SlotsOf("Road_45_b")[0] == nullptr);
}

TEST(LevelDressing, CarStartsUprightWhateverTheStartsRoll) {
    LevelWorld w;
    // This goes through the fixture first so that it remembers what "Levels/Level2" held before;
    // the direct registration below replaces the template without recording anything, and the
    // destructor restores from that record.
    w.SetLevel(2, Layout{});
    PlayerPrefs::SetInt(ProgressKeys::LevelToOpen, 2);
    // A start tilted 10 degrees nose up, turned 30 degrees and rolled 20: the car takes the first two.
    engine::Resources::RegisterTemplate("Levels/Level2", [] {
        GameObject* root = GameObject::Create("Level");
        GameObject* ground = GameObject::Create("Ground", &root->transform());
        // The top of the ground is at y = -4 (centre -5, half height 1), well below the start at
        // the origin, so the pose is read after Play's single frame with the car still in the air.
        ground->transform().SetLocalPosition(Vector3(0, -5, 0));
        ground->AddComponent<engine::BoxCollider>()->size = Vector3(100, 2, 100);
        GameObject* start = GameObject::Create("StartPosition", &root->transform());
        start->transform().SetLocalEulerAngles(Vector3(10, 30, 20));
        return root;
    });
    GameManager* gm = w.Play(2);
    ASSERT_NE(gm->car, nullptr);
    const Vector3 e = gm->car->transform().eulerAngles();
    EXPECT_NEAR(e.y, 30.0f, 0.5f);
    EXPECT_NEAR(e.x, 10.0f, 0.5f);
    // A tiny negative roll may read as 359.9; the remainder turns that into -0.1. Pitch and yaw
    // are far from the wrap and need no such step.
    EXPECT_NEAR(std::fabs(std::remainder(e.z, 360.0f)), 0.0f, 0.5f);
}

}  // namespace
}  // namespace game::testing
