/*
 * Turns two keys into calls on the application's step pause and draws a notice while it lasts.
 * BeginFrame() handles the keys and Render() reads the pause state afresh, so the notice also
 * appears when other code asked for the pause. The two share one static frame number, which
 * NotePausedAt() sets and -1 marks as unknown.
 */
#include "vehicle/diagnostics/StepPauseKeys.h"

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/ui/UiSystem.h"
#include "vehicle/diagnostics/ColorTable.h"
#include "vehicle/diagnostics/DrawCanvas.h"

#include <fmt/format.h>

namespace vehicle {

int32_t StepPauseKeys::s_pausedAt = -1;

void StepPauseKeys::Install() {
    engine::Engine* e = engine::Engine::CurrentOrNull();
    // A second instance would act on the same F6 press as well, so one that is already there is
    // kept. Without an engine nothing is installed.
    if (e == nullptr || e->FindSystem<StepPauseKeys>() != nullptr) return;
    e->EmplaceSystem<StepPauseKeys>(kRenderOrder);
    DrawCanvas::Current();  // the notice needs the canvas
}

void StepPauseKeys::NotePausedAt(int32_t frame) { s_pausedAt = frame; }

void StepPauseKeys::BeginFrame() {
    using engine::Application;
    using engine::Input;
    using engine::KeyCode;
    if (Input::GetKeyDown(KeyCode::F6)) {
        if (Application::stepsPaused()) {
            Application::ResumeSteps();
        } else {
            // A pause by hand has no frame number to report; clearing it keeps the notice from
            // showing the one of an earlier pause.
            s_pausedAt = -1;
            Application::PauseSteps();
        }
    }
    if (Input::GetKeyDown(KeyCode::F7) && Application::stepsPaused()) Application::StepOneFrame();
}

void StepPauseKeys::Render() {
    if (!engine::Application::stepsPaused()) return;
    DrawCanvas* canvas = DrawCanvas::Current();
    if (canvas == nullptr) return;
    // The format calls are limited to 127 characters, which leaves room for the terminating zero
    // written at end.out.
    char text[128];
    auto end = s_pausedAt >= 0
                   ? fmt::format_to_n(text, sizeof text - 1,
                                      "Paused at physics frame {}  -  F6 continue, F7 next frame", s_pausedAt)
                   : fmt::format_to_n(text, sizeof text - 1, "Paused  -  F6 continue, F7 next frame");
    *end.out = '\0';
    TextStyle style;
    style.size = 20.0f;
    style.monospace = false;
    style.color = ColorTable::Get(ColorTable::Entry::Amber);
    const engine::Vector2 size = DrawCanvas::MeasureText(text, style);
    const engine::Vector2 screen = engine::UiSystem::ScreenSize();
    // The box is 28 pixels wider and 16 taller than the text, which the offsets of 14 and 8 below
    // split evenly. Text 300 wide on a 1920 screen starts at 810, its box at 796.
    const engine::Rect box{(screen.x - size.x) * 0.5f - 14.0f, screen.y - size.y - 44.0f, size.x + 28.0f,
                           size.y + 16.0f};
    canvas->AddBox(box, "", ColorTable::Get(ColorTable::Entry::PanelBack), ColorTable::Get(ColorTable::Entry::Amber));
    canvas->Text({box.x + 14.0f, box.y + 8.0f}, text, style);
}

}  // namespace vehicle
