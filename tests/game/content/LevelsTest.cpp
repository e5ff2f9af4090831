// Each of the sixty levels, loaded headless the way the level scene loads it: the names and tags
// the game looks up are there, and the road can be driven from the start to the finish (grades,
// no gaps, no kill zone or fixed obstacle in the way).
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/HeadlessDriver.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderSystem.h"
#include "game/content/Animator.h"
#include "game/content/CoinSpin.h"
#include "game/content/LevelContent.h"
#include "game/content/LevelRoad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace game {
namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;

class LevelFixture : public ::testing::Test {
protected:
    LevelFixture() {
        engine::Physics::Install(engine);
        engine::RenderSystem::Install(engine);
        RegisterLevelContent();
    }
    GameObject* Make(const std::string& path, const Vector3& at) {
        return engine::Instantiate(engine::Resources::Load<engine::Template>(path), at, Quaternion::identity());
    }
    static std::vector<GameObject*> Tagged(GameObject* root, const char* tag) {
        std::vector<GameObject*> out;
        if (!root) return out;
        for (auto* t : root->GetComponentsInChildren<engine::Transform>(true))
            if (t->gameObject().CompareTag(tag)) out.push_back(&t->gameObject());
        return out;
    }

    engine::Engine engine;
    engine::HeadlessDriver driver{engine};
};

class EveryLevel : public LevelFixture, public ::testing::WithParamInterface<int> {};

TEST_P(EveryLevel, LoadsWithItsNamesAndCanBeDriven) {
    const int n = GetParam();
    const std::string id = std::to_string(n);
    // Placed away from the origin, as the level scene places them.
    const Vector3 at = n > 50 ? Vector3{2000.0f * (n - 50), 0, 0} : Vector3{30, -5, 60};
    GameObject* level = Make("Levels/Level" + id, at);
    ASSERT_NE(level, nullptr);
    std::vector<GameObject*> parts{level};
    if (n <= 50)
        for (const std::string& p :
             {"L_Objects/Level" + id + "Objects", "Ins/Level" + id + "Ex", "Ins2/Level" + id + "Ek"}) {
            GameObject* g = Make(p, at);
            ASSERT_NE(g, nullptr) << p;
            parts.push_back(g);
        }
    else
        EXPECT_FALSE(engine::Resources::TryLoad<engine::Template>("L_Objects/Level" + id + "Objects"));
    ASSERT_NE(level->transform().Find("StartPosition"), nullptr);
    auto* road = level->GetComponent<LevelRoad>();
    ASSERT_NE(road, nullptr);
    driver.RunFrame();  // colliders in the world

    auto collect = [&](const char* tag) {
        std::vector<GameObject*> all;
        for (GameObject* p : parts)
            for (GameObject* g : Tagged(p, tag)) all.push_back(g);
        return all;
    };
    const auto finish = collect("Finish"), coins = collect("Coin"), kills = collect("Kill"),
               accidents = collect("Accident");
    ASSERT_EQ(finish.size(), 1u);
    EXPECT_LT(Vector3::Distance(finish[0]->transform().position(), road->FinishPosition()), 0.5f);
    EXPECT_GE(coins.size(), 10u);
    for (GameObject* c : coins) EXPECT_NE(c->GetComponent<Animator>(), nullptr);
    EXPECT_GE(kills.size(), 1u);

    // The car starts just above the road, heading along it.
    const engine::Transform& start = *level->transform().Find("StartPosition");
    engine::RaycastHit hit;
    ASSERT_TRUE(engine::Physics::Raycast(start.position() + Vector3{0, 1, 0}, Vector3::down(), hit, 3.0f));
    EXPECT_NEAR(hit.distance, 1.3f, 0.05f);
    EXPECT_GT(Vector3::Dot(start.forward(), road->PointAt(road->startDistance()).forward), 0.99f);

    const auto points = road->WorldPoints();
    ASSERT_GT(points.size(), 100u);
    const float length = road->finishDistance() - road->startDistance();
    EXPECT_GT(length, 380.0f);
    EXPECT_LT(length, 1100.0f);  // within about 20 % fuel for the starter car
    for (std::size_t i = 0; i < points.size(); ++i) {
        const auto& p = points[i];
        if (p.distance < road->startDistance() - 4 || p.distance > road->finishDistance() + 4) continue;
        // Solid ground under every point of the road, bridges included.
        ASSERT_TRUE(engine::Physics::Raycast(p.position + Vector3{0, 2, 0}, Vector3::down(), hit, 4.0f))
            << "level " << n << ": gap at " << p.distance << " m";
        // On the road itself, or on a jump ramp or a crate standing on it.
        const bool onTop = hit.rigidbody() || hit.collider->gameObject().name().rfind("Ramp_", 0) == 0;
        if (!onTop) {
            EXPECT_NEAR(hit.point.y, p.position.y, 0.25f) << "level " << n << " at " << p.distance << " m";
        }
        EXPECT_GE(p.width, 5.5f);
        EXPECT_LE(std::fabs(p.bank), 8.0f);
        if (i + 5 < points.size()) {
            const float grade =
                std::fabs(points[i + 5].position.y - p.position.y) / (points[i + 5].distance - p.distance);
            EXPECT_LE(grade, 0.21f) << "level " << n << " at " << p.distance << " m";
        }
    }
    // No kill zone reaches the road.
    for (GameObject* k : kills) {
        auto* box = k->GetComponent<engine::BoxCollider>();
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->isTrigger);
        for (const auto& p : points)
            for (float side : {-0.5f, 0.0f, 0.5f}) {
                const Vector3 right = Vector3::Cross(Vector3::up(), p.forward);
                const Vector3 local =
                    k->transform().InverseTransformPoint(p.position + right * (side * p.width) + Vector3{0, 0.5f, 0}) -
                    box->center;
                const bool inside = std::fabs(local.x) < box->size.x * 0.5f &&
                                    std::fabs(local.y) < box->size.y * 0.5f && std::fabs(local.z) < box->size.z * 0.5f;
                ASSERT_FALSE(inside) << "level " << n << ": " << k->name() << " covers the road at " << p.distance
                                     << " m";
            }
    }
    // Fixed obstacles leave the middle of the road free; movable ones may stand anywhere.
    for (GameObject* a : accidents) {
        if (a->GetComponent<engine::Rigidbody>()) continue;
        const Vector3 pos = a->transform().position();
        const auto p = road->PointAt(road->NearestDistance(pos));
        const Vector3 right = Vector3::Cross(Vector3::up(), p.forward);
        EXPECT_GE(std::fabs(Vector3::Dot(pos - p.position, right)) - 0.6f, 1.3f) << "level " << n << ": " << a->name();
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, EveryLevel, ::testing::Range(1, 61));

TEST_F(LevelFixture, APickedCoinFliesUpAndVanishes) {
    GameObject* objects = Make("L_Objects/Level1Objects", Vector3::zero());
    ASSERT_NE(objects, nullptr);
    GameObject* coin = Tagged(objects, "Coin").front();
    engine::Transform* picture = coin->transform().Find("CoinMesh");
    ASSERT_NE(picture, nullptr);
    const Vector3 at = coin->transform().position();
    driver.RunFrames(10);
    // Headless nothing is drawn: the picture is posed on demand. It turns and bobs; the coin (its
    // trigger) stays where it was placed.
    EXPECT_EQ(picture->localRotation(), Quaternion::identity());
    coin->GetComponent<CoinSpin>()->Pose();
    EXPECT_NE(picture->localRotation(), Quaternion::identity());
    EXPECT_EQ(coin->transform().position(), at);
    const float y0 = picture->position().y;
    EXPECT_TRUE(coin->activeSelf());
    coin->GetComponent<Animator>()->SetBool("coinPicked", true);
    driver.RunFrames(12);  // 0.2 s
    coin->GetComponent<CoinSpin>()->Pose();
    EXPECT_GT(picture->position().y, y0 + 0.5f);
    EXPECT_LT(picture->lossyScale().x, 0.9f);
    EXPECT_EQ(coin->transform().position(), at);
    driver.RunFrames(40);
    EXPECT_FALSE(coin->activeSelf());
}

TEST_F(LevelFixture, LooseObstaclesStandAsleepWhereTheLevelPutThemUntilTouched) {
    GameObject* level = Make("Levels/Level1", Vector3::zero());
    GameObject* objects = Make("L_Objects/Level1Objects", Vector3::zero());
    ASSERT_NE(level, nullptr);
    ASSERT_NE(objects, nullptr);
    std::vector<std::pair<engine::Rigidbody*, Vector3>> loose;
    for (GameObject* a : Tagged(objects, "Accident"))
        if (auto* rb = a->GetComponent<engine::Rigidbody>()) loose.emplace_back(rb, a->transform().position());
    ASSERT_FALSE(loose.empty());
    driver.RunFrames(5);  // into the world and asleep after its first step
    std::vector<Vector3> resting;
    for (const auto& [rb, at] : loose) {
        EXPECT_TRUE(rb->IsSleeping()) << rb->gameObject().name();
        EXPECT_LT(Vector3::Distance(rb->transform().position(), at), 0.01f);
        resting.push_back(rb->transform().position());
    }
    driver.RunFrames(120);  // 2 s: no settling, no sliding
    for (size_t i = 0; i < loose.size(); ++i) {
        EXPECT_TRUE(loose[i].first->IsSleeping());
        EXPECT_EQ(loose[i].first->transform().position(), resting[i]);
    }
    // Pushed, it wakes and moves.
    loose.front().first->SetVelocity(Vector3(3.0f, 0.0f, 0.0f));
    driver.RunFrames(10);
    EXPECT_FALSE(loose.front().first->IsSleeping());
    EXPECT_GT(Vector3::Distance(loose.front().first->transform().position(), loose.front().second), 0.2f);
}

TEST_F(LevelFixture, SlidersSweepOneHalfOfTheRoadInGameTimeAndPathsLoopInTheSky) {
    // Level 44 has two sliders; placed away from the origin, as the level scene may place it.
    const Vector3 at{30, -5, 60};
    GameObject* level = Make("Levels/Level44", at);
    GameObject* objects = Make("L_Objects/Level44Objects", at);
    ASSERT_NE(level, nullptr);
    ASSERT_NE(objects, nullptr);
    const auto* road = level->GetComponent<LevelRoad>();
    const auto data = LoadLevelData(44);
    ASSERT_TRUE(road && data);
    ASSERT_EQ(data->movers.size(), 2u);
    std::vector<GameObject*> sliders;
    for (GameObject* a : Tagged(objects, "Accident"))
        if (a->name() == "Slider") sliders.push_back(a);
    ASSERT_EQ(sliders.size(), 2u);
    for (GameObject* s : sliders) {
        auto* rb = s->GetComponent<engine::Rigidbody>();
        ASSERT_TRUE(rb && rb->isKinematic);
    }
    float nearest = 1e9f, farthest = 0;              // edge of a block nearest the centre line, its centre farthest
    for (int frame = 0; frame < 60 * 16; ++frame) {  // two periods and more
        driver.RunFrame();
        for (std::size_t i = 0; i < sliders.size(); ++i) {
            const LevelMover& m = data->movers[i];
            const float t = engine::Time::fixedTime();
            const float offset =
                std::clamp(m.amplitude * std::sin(2.0f * engine::Mathf::PI * m.frequency * t), m.min, m.max);
            const Vector3 pos = sliders[i]->GetComponent<engine::Rigidbody>()->position();
            ASSERT_LT(Vector3::Distance(pos, at + m.position + m.direction * offset), 0.02f) << i << " at " << t;
            const auto p = road->PointAt(road->NearestDistance(pos));
            const float lateral = std::fabs(Vector3::Dot(pos - p.position, Vector3::Cross(Vector3::up(), p.forward)));
            nearest = std::min(nearest, lateral - m.size.x * 0.5f);
            farthest = std::max(farthest, lateral);
        }
    }
    EXPECT_NEAR(nearest, 1.6f, 0.15f);        // the other half of the road stays open
    EXPECT_GT(farthest, 0.5f * 7.0f + 1.0f);  // and it leaves the road at the other end

    // Level 3's balloon drifts round its loop, high above the level.
    GameObject* objects3 = Make("L_Objects/Level3Objects", at);
    auto* balloon = objects3->transform().Find("Movers/Balloon");
    ASSERT_NE(balloon, nullptr);
    driver.RunFrame();
    const Vector3 first = balloon->position();
    driver.RunFrames(120);
    const Vector3 later = balloon->position();
    EXPECT_NEAR(Vector3::Distance(first, later), 2.0f * LoadLevelData(3)->paths[0].speed, 1.0f);
    const auto data3 = LoadLevelData(3);
    EXPECT_GT(later.y, at.y + data3->TerrainHeight(later.x - at.x, later.z - at.z) + 20.0f);
}

// Without a GPU, the terrain and the prop squares are only filled when a renderer first draws
// them; they are then exactly what a window run builds at once.
TEST_F(LevelFixture, HeadlessSceneryMeshesWaitForARendererAndMatchTheWindowBuild) {
    auto meshesOf = [&](const std::string& path) {
        std::vector<std::shared_ptr<engine::Mesh>> out;
        GameObject* root = Make(path, Vector3(0, 0, 0));
        EXPECT_NE(root, nullptr) << path;
        if (!root) return out;
        for (auto* r : root->GetComponentsInChildren<engine::MeshRenderer>(true)) {
            const std::string& name = r->gameObject().name();
            if (name.rfind("Terrain_", 0) == 0 || name.rfind("Decor_", 0) == 0 || name.rfind("Props_", 0) == 0)
                out.push_back(r->mesh);
        }
        engine::Destroy(root);
        return out;
    };
    for (const char* path : {"L_Objects/Level12Objects", "Ins/Level12Ex", "Ins2/Level12Ek", "Levels/Level55"}) {
        SCOPED_TRACE(path);
        const auto later = meshesOf(path);
        ASSERT_FALSE(later.empty());
        for (const auto& m : later) EXPECT_TRUE(m->pending()) << m->name;
        engine::NullRenderBackend gpu;  // stands in for a window's renderer: meshes are built at once
        engine::RenderSystem::Current()->SetBackend(&gpu);
        const auto now = meshesOf(path);
        engine::RenderSystem::Current()->SetBackend(nullptr);
        ASSERT_EQ(now.size(), later.size());
        for (std::size_t i = 0; i < now.size(); ++i) {
            EXPECT_FALSE(now[i]->pending());
            EXPECT_EQ(later[i]->bounds().center, now[i]->bounds().center);  // fills the deferred one
            EXPECT_EQ(later[i]->bounds().extents, now[i]->bounds().extents);
            EXPECT_EQ(later[i]->vertices, now[i]->vertices);
            EXPECT_EQ(later[i]->colors, now[i]->colors);
            EXPECT_EQ(later[i]->uv, now[i]->uv);
            EXPECT_EQ(later[i]->GetTriangles(0), now[i]->GetTriangles(0));
        }
    }
}

TEST_F(LevelFixture, AMissingLevelFileIsReportedWithTheReason) {
    ClearLevelDataCache();
    const auto dir = engine::Resources::contentDir();
    engine::Resources::SetContentDir(dir / "no-such-dir");
    std::string why;
    EXPECT_FALSE(LoadLevelData(3, &why, /*quiet=*/true));
    EXPECT_EQ(why, "the file is missing");
    EXPECT_FALSE(LoadLevelData(61, &why, true));
    engine::Resources::SetContentDir(dir);
    EXPECT_TRUE(LoadLevelData(3));
}

}  // namespace
}  // namespace game
