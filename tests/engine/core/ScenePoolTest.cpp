// The scene objects' pool: line-aligned blocks, reused by size class, counted when idle.
#include "CoreFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/ScenePool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

using namespace engine;

namespace {
std::uintptr_t Address(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }
}  // namespace

TEST(ScenePool, BlocksAreAlignedDistinctAndReusedBySize) {
    const std::size_t idle = scene_pool::IdleBytes();
    std::vector<std::pair<void*, std::size_t>> blocks;
    for (std::size_t size : {1u, 64u, 65u, 200u, 4096u, 4097u, 20000u}) {
        void* p = scene_pool::Allocate(size);
        EXPECT_EQ(Address(p) % 64, 0u) << size;
        std::memset(p, 0xab, size);  // the whole block is usable
        blocks.emplace_back(p, size);
    }
    for (std::size_t i = 0; i < blocks.size(); ++i)
        for (std::size_t j = i + 1; j < blocks.size(); ++j) {
            const auto [a, sa] = blocks[i];
            const auto [b, sb] = blocks[j];
            EXPECT_TRUE(Address(a) + sa <= Address(b) || Address(b) + sb <= Address(a)) << sa << " and " << sb;
        }
    // A freed block serves the next request of its size class.
    void* again = blocks[3].first;
    scene_pool::Free(again, 200);
    EXPECT_EQ(scene_pool::Allocate(193), again);  // 193 and 200 both take 256 bytes
    for (const auto& [p, size] : blocks) scene_pool::Free(p, size);
    // Nothing is lost: all that was taken is idle again (a new chunk may have been added).
    EXPECT_GE(scene_pool::IdleBytes(), idle);
    EXPECT_EQ(scene_pool::IdleBytes() % 64, 0u);
}

using ScenePoolObjects = coretest::World;

// Objects, transforms and components each start a cache line: a component's class table, flags
// and links share its first line, a transform's pose data the two after it.
TEST_F(ScenePoolObjects, EveryObjectStartsACacheLine) {
    struct Part : Component {
        float state[20] = {};
    };
    GameObject* car = GameObject::Create("car");
    GameObject* wheel = GameObject::Create("wheel", &car->transform());
    for (const void* p : {static_cast<const void*>(car), static_cast<const void*>(&car->transform()),
                          static_cast<const void*>(car->AddComponent<Part>()), static_cast<const void*>(wheel),
                          static_cast<const void*>(&wheel->transform())})
        EXPECT_EQ(Address(p) % 64, 0u);
}
