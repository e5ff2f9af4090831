#pragma once
// The root of a UI tree: a screen overlay whose layout is authored for a reference resolution
// (1920 × 1080) and scaled to the screen. Everything below it with rectangle data is laid out by
// the UI system each frame; a canvas's Transform reads the screen centre and the scale, so the
// world position of any UI object is its pivot in screen pixels (origin bottom-left, y up).

#include "engine/core/Component.h"
#include "engine/math/Vector2.h"

#include <vector>

namespace engine {

class Canvas final : public Component {
public:
    /// Fields by name for scene files and scripted play (see engine/core/FieldTable.h).
    const FieldTable& Fields() const override;
    Vector2 referenceResolution{1920.0f, 1080.0f};  ///< Screen size (pixels) the layout is authored for, > 0
    float matchWidthOrHeight = 0.5f;  ///< 0 = scale with the width, 1 = with the height, between: geometric blend
    int sortingOrder = 0;             ///< Higher canvases draw on top and take pointers first

    /// Screen pixels per canvas unit for a screen size.
    static float ScaleFor(Vector2 screen, Vector2 reference, float match);
    /// The scale of the last layout pass (1 before the first one).
    float scaleFactor() const { return m_scaleFactor; }
    /// The canvas's own size in canvas units (screen size / scale) of the last layout pass.
    Vector2 size() const { return m_size; }

    /// Recomputes scaleFactor and size for a screen size (pixels); the layout pass calls it.
    void ApplyScreen(Vector2 screen);

    /// Enabled canvases on active objects, in the order they were enabled.
    static const std::vector<Canvas*>& enabledCanvases();

    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    float m_scaleFactor = 1.0f;
    Vector2 m_size{1920.0f, 1080.0f};
};

}  // namespace engine
