// The render phase of a real level (the game's own "Game" scene and level 3, driven by the
// autopilot) allocates nothing once it has warmed up: the 3-D lists of every camera (the null back
// end counts them), the UI layout and its drawing into Dear ImGui's draw lists, and the OnGUI
// overlays. Heap allocations are counted with the counting operator new; ImGui's own allocations
// (its draw lists and vertex buffers) through its allocator hooks.
#include "engine/audio/AudioComponents.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/CommandLine.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineSystem.h"
#include "engine/core/SceneManager.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/platform/HeadlessDriver.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/RenderSystem.h"
#include "engine/store/PlayerPrefs.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiFonts.h"
#include "engine/ui/UiSystem.h"
#include "game/ads/AdsComponents.h"
#include "game/cameras/ViewCameras.h"
#include "game/cars/CarLineup.h"
#include "game/content/LevelContent.h"
#include "game/level/GameManager.h"
#include "game/level/LevelScene.h"
#include "game/progress/ProgressKeys.h"
#include "game/progress/SavedProgress.h"
#include "game/props/Props.h"
#include "vehicle/components/VehicleComponents.h"

#include "CountingNew.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdint>
#include <cstdlib>

namespace {

std::int64_t g_imguiAllocations = 0;

void* CountedImGuiAlloc(std::size_t size, void*) {
    ++g_imguiAllocations;
    return std::malloc(size);
}
void ImGuiFree(void* p, void*) { std::free(p); }

/// Two of these bracket the render phase (orders below the cameras' and above the overlays').
class AllocationProbe final : public engine::EngineSystem {
public:
    AllocationProbe(bool opens, AllocationProbe* opener) : m_opens(opens), m_opener(opener) {}
    void Render() override {
        if (m_opens) {
            m_heapBefore = rbtest::ThreadAllocations();
            m_imguiBefore = g_imguiAllocations;
            return;
        }
        heap += rbtest::ThreadAllocations() - m_opener->m_heapBefore;
        imgui += g_imguiAllocations - m_opener->m_imguiBefore;
        ++frames;
    }
    std::int64_t heap = 0, imgui = 0, frames = 0;

private:
    bool m_opens;
    AllocationProbe* m_opener;
    std::int64_t m_heapBefore = 0, m_imguiBefore = 0;
};

class RenderFrameAllocation : public ::testing::Test {
protected:
    void SetUp() override {
        ImGui::SetAllocatorFunctions(CountedImGuiAlloc, ImGuiFree);
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(1280, 720);
        io.IniFilename = nullptr;
        engine::InstallUiFonts();

        engine::ComponentRegistry& r = engine::ComponentRegistry::Global();
        engine::RegisterRenderComponents(r);
        engine::RegisterUiComponents(r);
        engine::RegisterAudioComponents(r);
        engine::RegisterPhysicsComponents(r);
        vehicle::RegisterVehicleComponents(r);
        game::RegisterAdsComponents(r);
        game::RegisterViewCameras(r);
        game::RegisterPropComponents(r);
        game::RegisterCarContent();
        game::RegisterLevelScene();
        game::RegisterLevelContent();

        engine::InstallAudio(engine_, /*openDevice=*/false);
        engine::InstallUi(engine_);
        engine::Physics::Install(engine_);
        engine::RenderSystem::Install(engine_).SetCountWithoutGpu(true);  // the 3-D lists as a window builds them
        engine_.AddSystem(opener_, -1000);
        engine_.AddSystem(closer_, 1000);

        engine::PlayerPrefs::Install(nullptr);
        game::SavedProgress::RunFirstRunSetup();
        engine::PlayerPrefs::SetInt(game::ProgressKeys::LevelToOpen, 3);
        engine::PlayerPrefs::SetInt(game::ProgressKeys::Level(3), 1);
        engine::CommandLine::SetValue("autopilot", "true");
        ASSERT_TRUE(engine::SceneManager::LoadScene("Game"));
    }
    void TearDown() override {
        engine::CommandLine::Clear();
        engine_.RemoveSystem(opener_);
        engine_.RemoveSystem(closer_);
        engine_.DestroyAllObjects();
        ImGui::DestroyContext();
        engine::PlayerPrefs::Install(nullptr);
    }

    // One engine frame inside an ImGui frame, as the window driver runs it.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
            ImGui::NewFrame();
            driver_.RunFrame();
            ImGui::Render();
        }
    }

    static engine::Engine::Options Seeded() {
        engine::Engine::Options o;
        o.randomSeed = 1;
        return o;
    }
    engine::Engine engine_{Seeded()};
    engine::HeadlessDriver driver_{engine_};
    AllocationProbe opener_{true, nullptr};
    AllocationProbe closer_{false, &opener_};
};

}  // namespace

TEST_F(RenderFrameAllocation, ASteadyLevelFrameRendersWithoutAllocating) {
    Frames(240);  // the level is built, the car settles and drives off; lists and caches have grown
    game::GameManager* gm = game::GameManager::Find();
    ASSERT_NE(gm, nullptr);
    ASSERT_NE(gm->car, nullptr);
    // Every light of the car once lit, so the lists of glows have held them all (when the driver
    // first brakes or backs up depends on the road, not on the renderer).
    gm->brakeLit = gm->reverseLit = true;
    Frames(2);
    gm->brakeLit = gm->reverseLit = false;
    Frames(2);
    const engine::RenderStats& stats = engine::RenderSystem::Current()->stats();
    closer_.heap = closer_.imgui = closer_.frames = 0;
    Frames(300);
    EXPECT_EQ(closer_.frames, 300);
    EXPECT_GT(stats.drawCalls, 50) << "the level's scenery, road and car are drawn";
    EXPECT_GT(engine::UiSystem::Get()->drawnGraphics(), 10) << "the HUD is drawn";
    EXPECT_EQ(closer_.heap, 0) << "heap allocations in 300 render phases";
    EXPECT_EQ(closer_.imgui, 0) << "ImGui allocations in 300 render phases";
}
