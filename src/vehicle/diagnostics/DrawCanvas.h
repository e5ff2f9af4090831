#pragma once
// DrawCanvas: an immediate-mode drawing canvas over the game view, for developer displays. Code
// anywhere in the frame adds what it wants shown this frame — lines in the world (projected through
// the main camera when the canvas is drawn, so they sit on the scene wherever the camera moves in
// LateUpdate), lines, boxes and text in screen pixels (origin top left, y down, like the overlay
// layouts) — and the canvas draws it all over the view and the UI at the end of rendering, then
// forgets it at the start of the next frame (while the game's step is paused it keeps the last
// frame's drawing, so a paused picture stays complete).
//
// Storage is reserved once with fixed limits; a frame that asks for more drops the excess (and
// counts it) instead of allocating, so drawing never allocates per frame. Without a window (no
// Dear ImGui frame) nothing is drawn, but everything is recorded and projected the same way, so
// tests can check what would be drawn.
//
//   vehicle::DrawCanvas* canvas = vehicle::DrawCanvas::Current();        // installs on first use
//   canvas->Line(contact, contact + normal * 0.5f, ColorTable::Get(ColorTable::Entry::Green));
//   canvas->Box({8, 8, 690, 300}, "Telemetry");                            // in OnGUI
//   canvas->Text({16, 28}, text, style);

#include "engine/core/EngineSystem.h"
#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

struct ImDrawList;
struct ImFont;

namespace engine {
class Camera;
class Texture;
class Engine;
}  // namespace engine

namespace vehicle {

/// How a text is drawn.
struct TextStyle {
    float size = 15.0f;  ///< Pixel height of the font, 6..96
    engine::Color color = engine::Color::white();
    bool monospace = true;  ///< The fixed-width face (tables line up); else the UI's face
    bool shadow = true;     ///< A dark shadow one pixel down-right, for contrast over the scene
};

class DrawCanvas {
public:
    struct Limits {
        std::size_t worldLines = 4096;
        std::size_t screenLines = 1024;
        std::size_t boxes = 32;
        std::size_t texts = 128;
        std::size_t images = 16;
        std::size_t textBytes = 32 * 1024;  ///< Characters of all texts of a frame, UTF-8 bytes
    };
    /// A line in screen pixels (origin top left, y down), as it will be drawn.
    struct Segment {
        engine::Vector2 a, b;
        engine::Color color;
        float width = 1.5f;
    };
    struct Box {
        engine::Rect rect;  ///< x, y of the top-left corner, width, height (pixels)
        engine::Color fill, border;
        std::uint32_t titleStart = 0, titleLength = 0;
    };
    struct TextItem {
        engine::Vector2 position;  ///< Top-left corner of the first line (pixels)
        TextStyle style;
        engine::Rect clip;  ///< Drawn only inside (width 0: unclipped)
        std::uint32_t start = 0, length = 0;
    };

    DrawCanvas();
    explicit DrawCanvas(const Limits& limits);

    /// The canvas of the current engine, installed on first use as a system drawing after the
    /// OnGUI overlays; null without an engine.
    static DrawCanvas* Current();

    // --- What to draw this frame ---
    /// A line between two world points; false when the canvas is full.
    bool Line(const engine::Vector3& a, const engine::Vector3& b, const engine::Color& color);
    /// Three lines of `length` centred on pos along the axes `forward`, `up`, `right`.
    void CrossMark(const engine::Vector3& pos, const engine::Vector3& forward, const engine::Vector3& up,
                   const engine::Vector3& right, const engine::Color& color, float length);
    /// A line in screen pixels; false when the canvas is full.
    bool Line2D(engine::Vector2 a, engine::Vector2 b, const engine::Color& color, float width = 1.5f);
    /// A filled box with a border and an optional title bar (pixels, top-left origin).
    bool AddBox(const engine::Rect& rect, std::string_view title, const engine::Color& fill,
                const engine::Color& border);
    /// A text (lines split at '\n') with its top-left corner at `position`, clipped to `clip`
    /// (width 0: not clipped). False when the canvas is full (the text is left out whole).
    bool Text(engine::Vector2 position, std::string_view text, const TextStyle& style, const engine::Rect& clip = {});

    /// A picture (a PixelCanvas's texture) in a screen rectangle (pixels, top-left origin). The
    /// texture must live until the frame is drawn.
    bool Image(const engine::Texture* texture, const engine::Rect& rect);

    /// Forgets everything added (the storage stays).
    void Clear();
    /// Forgets the screen items only (lines, boxes, images, texts), keeping the world lines: what a
    /// frame whose step is held does, since its overlays are drawn again but its world is not.
    void ClearOverlay();

    // --- Projection and clipping (the drawing pass uses these; tests too) ---
    /// Projects the world lines through `viewProjection` onto a screen of `screen` pixels: lines are
    /// cut at the near plane (a line reaching behind the eye keeps its part in front) and then to
    /// the screen rectangle; what lies wholly outside is dropped. Fills projected().
    void Project(const engine::Matrix4x4& viewProjection, engine::Vector2 screen);
    /// Project with a camera's matrices over the whole screen (the main camera when null). False,
    /// with nothing projected, without a camera.
    bool ProjectWith(const engine::Camera* camera, engine::Vector2 screen);
    /// Clips a segment to the rectangle [0, w] × [0, h] (Liang–Barsky); false when nothing is left.
    static bool ClipToScreen(engine::Vector2& a, engine::Vector2& b, engine::Vector2 screen);
    /// World point to screen pixels (top-left origin); false behind the eye.
    static bool ToScreen(const engine::Matrix4x4& viewProjection, engine::Vector2 screen, const engine::Vector3& world,
                         engine::Vector2& out);

    /// Draws everything into a Dear ImGui draw list: projected world lines, screen lines, boxes,
    /// images, texts, in that order. Does nothing with a null list.
    void Emit(ImDrawList* list) const;

    // --- Text measures (with the fonts of the window; estimated headless) ---
    static float LineHeight(const TextStyle& style);
    /// Width of the widest line and height of all lines of a text (pixels).
    static engine::Vector2 MeasureText(std::string_view text, const TextStyle& style);

    // --- What was recorded ---
    std::size_t worldLineCount() const { return m_worldCount; }
    const std::vector<Segment>& projected() const { return m_projected; }
    std::size_t screenLineCount() const { return m_screenCount; }
    const Segment& screenLine(std::size_t i) const { return m_screen[i]; }
    std::size_t boxCount() const { return m_boxCount; }
    const Box& box(std::size_t i) const { return m_boxes[i]; }
    /// A box with this title was added this frame.
    bool HasBox(std::string_view title) const;
    std::size_t textCount() const { return m_textCount; }
    std::string_view text(std::size_t i) const;
    const TextItem& textItem(std::size_t i) const { return m_texts[i]; }
    /// Items refused this frame because a limit was reached.
    std::size_t dropped() const { return m_dropped; }

private:
    struct WorldLine {
        engine::Vector3 a, b;
        engine::Color color;
    };
    bool StoreText(std::string_view text, std::uint32_t& start);
    static const ImFont* FontFor(const TextStyle& style);

    std::vector<WorldLine> m_world;
    std::size_t m_worldCount = 0;
    std::vector<Segment> m_projected;  // reserved to the world-line limit
    std::vector<Segment> m_screen;
    std::size_t m_screenCount = 0;
    std::vector<Box> m_boxes;
    std::size_t m_boxCount = 0;
    std::vector<TextItem> m_texts;
    std::size_t m_textCount = 0;
    struct ImageItem {
        const engine::Texture* texture = nullptr;
        engine::Rect rect;
    };
    std::vector<ImageItem> m_images;
    std::size_t m_imageCount = 0;
    std::vector<char> m_chars;
    std::size_t m_charCount = 0;
    std::size_t m_dropped = 0;
};

/// The system that owns the engine's canvas: clears it at each frame's start (only its overlays
/// while the game's step is held) and draws it after the OnGUI overlays.
class DrawCanvasSystem final : public engine::EngineSystem {
public:
    static constexpr int kRenderOrder = 250;
    DrawCanvas canvas;

    void BeginFrame() override;
    void Render() override;
};

}  // namespace vehicle
