#include "engine/ui/UiSystem.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UiDrawList.h"
#include "engine/ui/UiFont.h"

#include <imgui.h>
#include <imgui_internal.h>

namespace engine {
namespace {

bool ImGuiFrameOpen() {
    ImGuiContext* ctx = ImGui::GetCurrentContext();
    return ctx != nullptr && ctx->WithinFrameScope;
}

}  // namespace

UiSystem* UiSystem::Install(Engine* engine) {
    if (engine == nullptr) engine = Engine::CurrentOrNull();
    if (engine == nullptr) return nullptr;
    if (UiSystem* existing = engine->FindSystem<UiSystem>()) return existing;
    UiSystem& system = engine->EmplaceSystem<UiSystem>(kRenderOrder);
    system.m_engine = engine;
    Sprite::RegisterLoader();
    // A loaded scene is laid out before any of its components starts, so Start reads the screen
    // positions of UI objects (the steering wheel's centre) as they will be drawn.
    SceneManager::AddSceneLoadedListener([engine](const Scene&) {
        if (UiSystem* ui = engine->FindSystem<UiSystem>()) ui->LayoutNow();
    });
    return &system;
}

UiSystem* UiSystem::Get() {
    Engine* engine = Engine::CurrentOrNull();
    if (engine == nullptr) return nullptr;
    if (engine == s_foundEngine && s_found != nullptr) return s_found;
    UiSystem* found = engine->FindSystem<UiSystem>();
    if (found != nullptr && found->m_engine == engine) {  // kept only while it lives (see ~UiSystem)
        s_found = found;
        s_foundEngine = engine;
    }
    return found;
}

UiSystem::~UiSystem() {
    if (s_found == this) {
        s_found = nullptr;
        s_foundEngine = nullptr;
    }
}

void InstallUi(Engine& engine) { UiSystem::Install(&engine); }

Vector2 UiSystem::ScreenSize() {
    if (ImGui::GetCurrentContext() != nullptr) {
        const ImVec2 size = ImGui::GetIO().DisplaySize;
        if (size.x > 0.0f && size.y > 0.0f) return Vector2(size.x, size.y);
    }
    return Vector2(static_cast<float>(Input::screenWidth()), static_cast<float>(Input::screenHeight()));
}

void UiSystem::LayoutNow() {
    static std::uint64_t passes = 0;
    UiLayout::Build(ScreenSize(), m_nodes);
    m_layoutPass = ++passes;
    m_stale = false;
}

void UiSystem::BeforeUpdate() {
    const std::vector<PointerEvent>& events = Input::pointerEvents();
    // Without pointer events the event system has nothing to hit-test, and what the rectangles
    // say is laid out in Render, after the frame's Update and LateUpdate: one pass per frame then.
    if (events.empty()) return;
    LayoutNow();
    if (ImGui::GetCurrentContext() == nullptr || !ImGui::GetIO().WantCaptureMouse) {
        m_events.Process(events, m_nodes);
        return;
    }
    // The mouse is over an ImGui window (a developer overlay): its presses are not the canvas's.
    // Releases and moves still pass, so a press that began on the canvas ends there.
    m_filtered.clear();
    for (const PointerEvent& e : events) {
        if (!(e.id == -1 && e.phase == PointerPhase::Down)) m_filtered.push_back(e);
    }
    m_events.Process(m_filtered, m_nodes);
}

void UiSystem::Render() {
    m_drawn = 0;
    // Laid out even headless, so what Update and LateUpdate changed holds for the next frame's Start.
    LayoutNow();
    if (!ImGuiFrameOpen()) return;
    const Vector2 screen = ScreenSize();
    UiDrawList list(ImGui::GetBackgroundDrawList(), screen.y, UiFont::Current());
    for (const UiNode& node : m_nodes) {
        GameObject& go = node.transform->gameObject();
        if (!go.activeInHierarchy()) continue;
        if (node.clipped) list.PushClip(node.clip);
        for (const auto& c : go.components()) {
            auto* g = dynamic_cast<Graphic*>(c.get());
            if (g == nullptr || !g->enabled || !g->isAlive()) continue;
            g->Draw(list, node);
            ++m_drawn;
        }
        if (node.clipped) list.PopClip();
    }
}

void UiSystem::OnSceneUnloaded() {
    m_events.Reset();
    m_nodes.clear();
    m_stale = true;
}

}  // namespace engine
