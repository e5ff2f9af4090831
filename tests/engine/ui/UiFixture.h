#pragma once
// A headless engine with one canvas on a 1920 × 1080 screen (canvas scale 1), and pointer input
// fed frame by frame through the scripted input source.

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/InputState.h"
#include "engine/platform/HeadlessDriver.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiSystem.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace engine::testing {

class UiFixture : public ::testing::Test {
protected:
    UiFixture() {
        driver.SetInputScript([this](std::int64_t, InputState& in) {
            in.SetScreenSize(screenWidth, screenHeight);
            for (const PointerEvent& e : pending) in.AddPointerEvent(e);
            pending.clear();
        });
        canvasObject = GameObject::Create("Canvas");
        canvas = canvasObject->AddComponent<Canvas>();
    }

    /// A child with rectangle data; by default centred with its pivot in the middle.
    GameObject* Element(const std::string& name, Transform* parent, Vector2 position, Vector2 size,
                        Vector2 anchor = {0.5f, 0.5f}, Vector2 pivot = {0.5f, 0.5f}) {
        GameObject* go = GameObject::Create(name, parent != nullptr ? parent : &canvasObject->transform());
        RectData& r = go->transform().rect();
        r.anchorMin = r.anchorMax = anchor;
        r.pivot = pivot;
        r.anchoredPosition = position;
        r.sizeDelta = size;
        return go;
    }
    /// An element with an image that takes pointers.
    GameObject* Target(const std::string& name, Vector2 position, Vector2 size, Transform* parent = nullptr) {
        GameObject* go = Element(name, parent, position, size);
        go->AddComponent<Image>();
        return go;
    }

    // Pointer input: each call queues events for the next frame; Frame() runs it.
    void Down(Vector2 p, int id = -1) { pending.push_back({id, p, PointerPhase::Down}); }
    void Move(Vector2 p, int id = -1) { pending.push_back({id, p, PointerPhase::Move}); }
    void Up(Vector2 p, int id = -1) { pending.push_back({id, p, PointerPhase::Up}); }
    void Frame(int n = 1) { driver.RunFrames(n); }
    /// A press and a release at `p`, each in its own frame.
    void Click(Vector2 p, int id = -1) {
        Down(p, id);
        Frame();
        Up(p, id);
        Frame();
    }

    Engine engine;
    HeadlessDriver driver{engine};
    int screenWidth = 1920;
    int screenHeight = 1080;
    std::vector<PointerEvent> pending;
    GameObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
};

/// Records the pointer events that reach an EventTrigger, by name.
struct EventLog {
    std::vector<std::string> events;
    void Attach(EventTrigger& trigger) {
        const std::pair<PointerEventType, const char*> types[] = {
            {PointerEventType::PointerDown, "down"},   {PointerEventType::PointerUp, "up"},
            {PointerEventType::PointerClick, "click"}, {PointerEventType::BeginDrag, "begin"},
            {PointerEventType::Drag, "drag"},          {PointerEventType::EndDrag, "end"},
        };
        for (auto [type, name] : types) {
            trigger.Add(type, [this, n = std::string(name)](PointerEventData&) { events.push_back(n); });
        }
    }
};

}  // namespace engine::testing
