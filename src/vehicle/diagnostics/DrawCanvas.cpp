/*
 * Collects lines, boxes, images and text during a frame and draws them over the game through
 * ImGui. The adding calls copy items into arrays whose size is fixed at construction and refuse
 * what doesn't fit, counting it as dropped. World lines are first projected to pixels and clipped
 * to the screen, so Project or ProjectWith must run before Emit; the other items are already in
 * screen pixels. DrawCanvasSystem clears the canvas when a frame begins, then projects and emits
 * it in Render.
 */
#include "vehicle/diagnostics/DrawCanvas.h"

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/math/Mathf.h"
#include "engine/math/Vector4.h"
#include "engine/render/Camera.h"
#include "engine/ui/UiDrawList.h"
#include "engine/ui/UiFonts.h"
#include "engine/ui/UiSystem.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

namespace vehicle {

using engine::Color;
using engine::Rect;
using engine::Vector2;
using engine::Vector3;
using engine::Vector4;

namespace {

// Clip-space w below which a point counts as at (or behind) the eye.
constexpr float kNearW = 1e-3f;

// Clamps each channel, then adds a half so the cast rounds to nearest: 0.5 becomes 127.5 + 0.5 =
// 128, and a channel above 1 stays at 255 and doesn't spill into its neighbour.
ImU32 Pack(const Color& c) {
    auto ch = [](float v) { return static_cast<int>(engine::Mathf::Clamp01(v) * 255.0f + 0.5f); };
    return IM_COL32(ch(c.r), ch(c.g), ch(c.b), ch(c.a));
}

// Ratio of a glyph advance to the pixel size, for measures without a font (fixed-width face).
constexpr float kMonoAdvance = 0.5f;
constexpr float kPropAdvance = 0.55f;
constexpr float kLineSpacing = 1.2f;
constexpr float kTitleHeight = 22.0f;

}  // namespace

DrawCanvas::DrawCanvas() : DrawCanvas(Limits{}) {}

// The item arrays get their full size here and separate counters tell how much is in use, so
// adding never reallocates. m_projected is the exception: it is only reserved, and filled with
// push_back.
DrawCanvas::DrawCanvas(const Limits& limits)
    : m_world(limits.worldLines), m_screen(limits.screenLines), m_boxes(limits.boxes), m_texts(limits.texts),
      m_images(limits.images), m_chars(limits.textBytes) {
    m_projected.reserve(limits.worldLines);
}

// Finds the running engine's canvas and creates its system on the first call. Returns null when
// there is no engine, so callers have to check. The canvas belongs to the system; don't delete it.
DrawCanvas* DrawCanvas::Current() {
    engine::Engine* e = engine::Engine::CurrentOrNull();
    if (e == nullptr) return nullptr;
    auto* system = e->FindSystem<DrawCanvasSystem>();
    if (system == nullptr) system = &e->EmplaceSystem<DrawCanvasSystem>(DrawCanvasSystem::kRenderOrder);
    return &system->canvas;
}

// A full array refuses the new line and keeps the earlier ones; m_dropped records the loss.
bool DrawCanvas::Line(const Vector3& a, const Vector3& b, const Color& color) {
    if (m_worldCount >= m_world.size()) {
        ++m_dropped;
        return false;
    }
    m_world[m_worldCount++] = {a, b, color};
    return true;
}

// The length is the full extent of each arm: 0.2 reaches 0.1 to either side of the position. The
// three lines are added separately, so a nearly full canvas can hold just part of a mark.
void DrawCanvas::CrossMark(const Vector3& pos, const Vector3& forward, const Vector3& up, const Vector3& right,
                           const Color& color, float length) {
    const float h = length * 0.5f;
    Line(pos - forward * h, pos + forward * h, color);
    Line(pos - up * h, pos + up * h, color);
    Line(pos - right * h, pos + right * h, color);
}

bool DrawCanvas::Line2D(Vector2 a, Vector2 b, const Color& color, float width) {
    if (m_screenCount >= m_screen.size()) {
        ++m_dropped;
        return false;
    }
    m_screen[m_screenCount++] = {a, b, color, width};
    return true;
}

// Stores the whole text or nothing. The test subtracts from the capacity, which can't wrap because
// m_charCount never exceeds it. Items keep the returned offset and a length, and no terminating
// zero is stored.
bool DrawCanvas::StoreText(std::string_view text, std::uint32_t& start) {
    if (text.size() > m_chars.size() - m_charCount) return false;
    std::copy(text.begin(), text.end(), m_chars.begin() + static_cast<std::ptrdiff_t>(m_charCount));
    start = static_cast<std::uint32_t>(m_charCount);
    m_charCount += text.size();
    return true;
}

bool DrawCanvas::AddBox(const Rect& rect, std::string_view title, const Color& fill, const Color& border) {
    std::uint32_t start = 0;
    // The slot is checked first, so a box refused for lack of one uses up no text bytes.
    if (m_boxCount >= m_boxes.size() || !StoreText(title, start)) {
        ++m_dropped;
        return false;
    }
    m_boxes[m_boxCount++] = {rect, fill, border, start, static_cast<std::uint32_t>(title.size())};
    return true;
}

// A clip rectangle without a positive width and height means no clipping when the text is drawn.
// The style is copied, the characters go to the shared buffer, so the caller's text may be
// released afterwards.
bool DrawCanvas::Text(Vector2 position, std::string_view text, const TextStyle& style, const Rect& clip) {
    std::uint32_t start = 0;
    if (m_textCount >= m_texts.size() || !StoreText(text, start)) {
        ++m_dropped;
        return false;
    }
    m_texts[m_textCount++] = {position, style, clip, start, static_cast<std::uint32_t>(text.size())};
    return true;
}

// Keeps just the pointer, which Emit dereferences, so the texture must live until the canvas has
// been drawn or cleared. A null texture is refused without counting as dropped.
bool DrawCanvas::Image(const engine::Texture* texture, const Rect& rect) {
    if (texture == nullptr) return false;
    if (m_imageCount >= m_images.size()) {
        ++m_dropped;
        return false;
    }
    m_images[m_imageCount++] = {texture, rect};
    return true;
}

bool DrawCanvas::HasBox(std::string_view title) const {
    for (std::size_t i = 0; i < m_boxCount; ++i)
        if (std::string_view(m_chars.data() + m_boxes[i].titleStart, m_boxes[i].titleLength) == title) return true;
    return false;
}

// The index isn't checked and must be below the number of texts held. The view points into the
// shared buffer, whose bytes are overwritten by new text after a clear.
std::string_view DrawCanvas::text(std::size_t i) const {
    const TextItem& t = m_texts[i];
    return {m_chars.data() + t.start, t.length};
}

void DrawCanvas::Clear() {
    ClearOverlay();
    m_worldCount = 0;
    m_projected.clear();
}

// Resets counters only; the arrays keep their size and old contents. Boxes and texts have to be
// cleared together with m_charCount, since their offsets would otherwise point at text stored
// later.
void DrawCanvas::ClearOverlay() {
    m_screenCount = m_boxCount = m_textCount = m_imageCount = m_charCount = m_dropped = 0;
}

// Maps clip space to pixels with y pointing down. On an 800 by 600 screen, x = y = 0.5 with w = 1
// gives (600, 150). Points beside the screen still succeed; only those at or behind the eye return
// false and leave out untouched.
bool DrawCanvas::ToScreen(const engine::Matrix4x4& viewProjection, Vector2 screen, const Vector3& world, Vector2& out) {
    const Vector4 c = viewProjection * Vector4(world, 1.0f);
    if (c.w < kNearW) return false;
    out = {(c.x / c.w * 0.5f + 0.5f) * screen.x, (0.5f - c.y / c.w * 0.5f) * screen.y};
    return true;
}

// Shortens the segment in place, or returns false and leaves both ends alone when none of it is
// visible. From (-100, 300) to (100, 300) on 800 by 600, the left edge gives r = -100 / -200 =
// 0.5, so the start moves to (0, 300) and the end stays.
bool DrawCanvas::ClipToScreen(Vector2& a, Vector2& b, Vector2 screen) {
    // Liang–Barsky: the segment a + t (b − a), t in 0..1, against x in [0, w] and y in [0, h].
    const float dx = b.x - a.x, dy = b.y - a.y;
    float t0 = 0.0f, t1 = 1.0f;
    const float p[4] = {-dx, dx, -dy, dy};
    const float q[4] = {a.x, screen.x - a.x, a.y, screen.y - a.y};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0f) {
            if (q[i] < 0.0f) return false;  // parallel to this edge and outside it
            continue;
        }
        const float r = q[i] / p[i];
        // A negative p means the segment enters across this edge, which can only raise t0; a
        // positive p means it leaves, which can only lower t1. Once the two would cross, nothing
        // is left inside.
        if (p[i] < 0.0f) {
            if (r > t1) return false;
            t0 = std::max(t0, r);
        } else {
            if (r < t0) return false;
            t1 = std::min(t1, r);
        }
    }
    // The old start is saved because a is overwritten before b is computed from it.
    const Vector2 start = a;
    a = {start.x + t0 * dx, start.y + t0 * dy};
    b = {start.x + t1 * dx, start.y + t1 * dy};
    return true;
}

void DrawCanvas::Project(const engine::Matrix4x4& viewProjection, Vector2 screen) {
    m_projected.clear();
    for (std::size_t i = 0; i < m_worldCount; ++i) {
        const WorldLine& l = m_world[i];
        Vector4 ca = viewProjection * Vector4(l.a, 1.0f);
        Vector4 cb = viewProjection * Vector4(l.b, 1.0f);
        // NaN makes every comparison below false, so such a line would pass the near-plane tests
        // unless it is dropped here.
        if (!std::isfinite(ca.w) || !std::isfinite(cb.w)) continue;
        // Cut at the plane w = kNearW so that a line reaching behind the eye keeps its front part.
        if (ca.w < kNearW && cb.w < kNearW) continue;
        if (ca.w < kNearW || cb.w < kNearW) {
            // The ends lie on different sides of the plane, so the divisor isn't zero. With w = -1
            // and w = 1, t = 1.001 / 2 = 0.5005 and the cut point has w = 0.001. Cutting before
            // the division by w matters, since a negative w would mirror the point.
            const float t = (kNearW - ca.w) / (cb.w - ca.w);
            const Vector4 cut = ca + (cb - ca) * t;
            (ca.w < kNearW ? ca : cb) = cut;
        }
        Vector2 a{(ca.x / ca.w * 0.5f + 0.5f) * screen.x, (0.5f - ca.y / ca.w * 0.5f) * screen.y};
        Vector2 b{(cb.x / cb.w * 0.5f + 0.5f) * screen.x, (0.5f - cb.y / cb.w * 0.5f) * screen.y};
        if (!ClipToScreen(a, b, screen)) continue;
        m_projected.push_back({a, b, l.color, 2.0f});  // capacity reserved for every world line
    }
}

bool DrawCanvas::ProjectWith(const engine::Camera* camera, Vector2 screen) {
    // Null means the main camera. If there is none either, the projected lines are cleared so that
    // those of an earlier frame aren't drawn again.
    if (camera == nullptr) camera = engine::Camera::main();
    if (camera == nullptr) {
        m_projected.clear();
        return false;
    }
    Project(camera->projectionMatrix() * camera->worldToCameraMatrix(), screen);
    return true;
}

// Falls back from the fixed-width font to the interface font and then to ImGui's current one.
// Without an ImGui context it returns null, and MeasureText then estimates.
const ImFont* DrawCanvas::FontFor(const TextStyle& style) {
    if (ImGui::GetCurrentContext() == nullptr) return nullptr;
    const ImFont* f = style.monospace ? engine::InstalledMonoFont() : engine::InstalledUiFont();
    if (f == nullptr) f = engine::InstalledUiFont();
    return f != nullptr ? f : ImGui::GetFont();
}

// Rounded to whole pixels: size 16 gives 19.2, so 19. MeasureText and Emit both use it, which
// keeps measured and drawn heights equal.
float DrawCanvas::LineHeight(const TextStyle& style) { return std::round(style.size * kLineSpacing); }

Vector2 DrawCanvas::MeasureText(std::string_view text, const TextStyle& style) {
    const ImFont* font = FontFor(style);
    float widest = 0.0f;
    int lines = 0;
    std::size_t pos = 0;
    // The <= lets an empty text through once, so it measures one line high. "a\n" also counts one
    // line and "a\n\nb" three.
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(pos, end - pos);
        float w = 0.0f;
        if (font != nullptr) {
            // The huge width limit and the wrap width of 0 turn off cutting and wrapping, so the
            // full width of the line is measured.
            w = const_cast<ImFont*>(font)
                    ->CalcTextSizeA(style.size, 1e9f, 0.0f, line.data(), line.data() + line.size())
                    .x;
        } else {
            std::size_t glyphs = 0;
            for (unsigned char c : line) glyphs += (c & 0xC0) != 0x80;  // count code points, not bytes
            w = static_cast<float>(glyphs) * style.size * (style.monospace ? kMonoAdvance : kPropAdvance);
        }
        widest = std::max(widest, w);
        // A text ending in '\n' has no further line.
        if (end < text.size() || !line.empty() || lines == 0) ++lines;
        if (end >= text.size()) break;
        pos = end + 1;
    }
    return {widest, static_cast<float>(lines) * LineHeight(style)};
}

// The order of the loops is the stacking order: world lines, screen lines, boxes, images, then
// text on top. A filled box therefore covers any Line2D beneath it, whichever was added first.
void DrawCanvas::Emit(ImDrawList* list) const {
    if (list == nullptr) return;
    auto pt = [](Vector2 p) { return ImVec2(p.x, p.y); };
    for (const Segment& s : m_projected) {
        // A dark underlay keeps thin lines visible over bright ground.
        list->AddLine(pt(s.a), pt(s.b), IM_COL32(0, 0, 0, 110), s.width + 2.0f);
        list->AddLine(pt(s.a), pt(s.b), Pack(s.color), s.width);
    }
    for (std::size_t i = 0; i < m_screenCount; ++i) {
        const Segment& s = m_screen[i];
        list->AddLine(pt(s.a), pt(s.b), Pack(s.color), s.width);
    }
    for (std::size_t i = 0; i < m_boxCount; ++i) {
        const Box& b = m_boxes[i];
        const ImVec2 p0(b.rect.x, b.rect.y), p1(b.rect.x + b.rect.width, b.rect.y + b.rect.height);
        list->AddRectFilled(p0, p1, Pack(b.fill), 6.0f);
        if (b.titleLength > 0) {
            const ImVec2 t1(p1.x, p0.y + kTitleHeight);
            list->AddRectFilled(p0, t1, IM_COL32(235, 120, 20, 230), 6.0f, ImDrawFlags_RoundCornersTop);
            TextStyle title;
            title.size = 15.0f;
            title.monospace = false;
            const ImFont* font = FontFor(title);
            const char* s = m_chars.data() + b.titleStart;
            if (font != nullptr)
                list->AddText(font, title.size, ImVec2(p0.x + 8.0f, p0.y + 3.0f), IM_COL32(255, 255, 255, 255), s,
                              s + b.titleLength);
        }
        // Drawn after the title bar so that the border stays visible along its edges.
        list->AddRect(p0, p1, Pack(b.border), 6.0f, 0, 1.0f);
    }
    for (std::size_t i = 0; i < m_imageCount; ++i) {
        const ImageItem& im = m_images[i];
        const auto handle = engine::UiDrawList::Resolve(*im.texture);
        // A handle of 0 means there is nothing to draw with, so the image is skipped for this
        // frame.
        if (handle == 0) continue;
        // Texture rows run bottom first: the top of the rectangle shows v = 1.
        list->AddImage(reinterpret_cast<ImTextureID>(handle), ImVec2(im.rect.x, im.rect.y),
                       ImVec2(im.rect.x + im.rect.width, im.rect.y + im.rect.height), ImVec2(0, 1), ImVec2(1, 0));
    }
    for (std::size_t i = 0; i < m_textCount; ++i) {
        const TextItem& t = m_texts[i];
        const ImFont* font = FontFor(t.style);
        if (font == nullptr) continue;
        const bool clipped = t.clip.width > 0.0f && t.clip.height > 0.0f;
        const ImVec4 clip(t.clip.x, t.clip.y, t.clip.x + t.clip.width, t.clip.y + t.clip.height);
        const char* s = m_chars.data() + t.start;
        const char* e = s + t.length;
        // Line by line, at the canvas's line spacing (ImGui would set lines at the font size).
        const float step = LineHeight(t.style);
        float y = t.position.y;
        while (s < e) {
            const char* nl = std::find(s, e, '\n');
            // An empty line draws nothing but still moves y down a step, so blank lines keep their
            // height.
            if (nl > s) {
                if (t.style.shadow)
                    list->AddText(font, t.style.size, ImVec2(t.position.x + 1.0f, y + 1.0f), IM_COL32(0, 0, 0, 220), s,
                                  nl, 0.0f, clipped ? &clip : nullptr);
                list->AddText(font, t.style.size, ImVec2(t.position.x, y), Pack(t.style.color), s, nl, 0.0f,
                              clipped ? &clip : nullptr);
            }
            y += step;
            s = nl < e ? nl + 1 : e;
        }
    }
}

// On a held step the kept lines are still in world space and Render projects them afresh, so they
// stay in place when the camera moves.
void DrawCanvasSystem::BeginFrame() {
    // A held step keeps the world lines of the frame it stopped at.
    if (engine::Application::stepsHeld())
        canvas.ClearOverlay();
    else
        canvas.Clear();
}

void DrawCanvasSystem::Render() {
    ImGuiContext* ctx = ImGui::GetCurrentContext();
    if (ctx == nullptr || !ctx->WithinFrameScope) return;  // headless: nothing to draw into
    const Vector2 screen = engine::UiSystem::ScreenSize();
    // Must come before Emit, which reads the projected lines. The result is ignored on purpose:
    // without a camera the boxes, images and text are still drawn.
    canvas.ProjectWith(nullptr, screen);
    canvas.Emit(ImGui::GetForegroundDrawList());
}

}  // namespace vehicle
