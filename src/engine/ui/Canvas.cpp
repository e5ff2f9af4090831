#include "engine/ui/Canvas.h"

#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

std::vector<Canvas*>& Registry() {
    static std::vector<Canvas*> canvases;
    return canvases;
}

}  // namespace

float Canvas::ScaleFor(Vector2 screen, Vector2 reference, float match) {
    if (reference.x <= 0.0f || reference.y <= 0.0f || screen.x <= 0.0f || screen.y <= 0.0f) return 1.0f;
    // Blending the logarithms keeps the scale fair between width and height: at match 0.5 a screen
    // twice as wide and half as high as the reference keeps scale 1.
    const float logW = std::log2(screen.x / reference.x);
    const float logH = std::log2(screen.y / reference.y);
    const float m = std::clamp(match, 0.0f, 1.0f);
    // The whole reference layout stays on screen: on a screen narrower (a phone held upright) or
    // wider (ultra-wide) than the reference, the scale is the one at which the reference width or
    // height just fits, so elements anchored to opposite edges never run into each other.
    const float fit = std::min(screen.x / reference.x, screen.y / reference.y);
    return std::min(std::exp2(logW + (logH - logW) * m), fit);
}

void Canvas::ApplyScreen(Vector2 screen) {
    m_scaleFactor = ScaleFor(screen, referenceResolution, matchWidthOrHeight);
    m_size = Vector2(screen.x / m_scaleFactor, screen.y / m_scaleFactor);
}

const std::vector<Canvas*>& Canvas::enabledCanvases() { return Registry(); }

void Canvas::OnEnable() {
    UiSystem::Install();
    Registry().push_back(this);
}

void Canvas::Start() {
    // Components created after the canvas start after it and read laid-out positions.
    if (UiSystem* ui = UiSystem::Get()) ui->LayoutNow();
}

void Canvas::OnDisable() {
    auto& r = Registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

}  // namespace engine
