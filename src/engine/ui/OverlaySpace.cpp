/*
 * Keeps one shared occupancy grid of the screen and searches it for room for overlay boxes. Find
 * and IsFree first refresh the grid, which is rebuilt from the UI system's nodes only when the
 * layout pass or the screen size has changed. A summed-area table then answers how many cells
 * under a box are taken in four reads. Held boxes stay outside the grid in a small array and are
 * measured directly on each query, so Hold and Release take effect at once without a rebuild. The
 * shared state has no locking, so callers must not use it from several threads at once.
 */
#include "engine/ui/OverlaySpace.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

namespace engine {

namespace {

// A graphic fainter than this is a touch area, not something on screen.
constexpr float kVisibleAlpha = 0.02f;
// A graphic covering more of the screen than this is a backdrop.
constexpr float kBackdropShare = 0.5f;
constexpr std::size_t kHolds = 8;

// The owner's characters are viewed, not copied, and later calls compare them by content.
struct HeldBox {
    std::string_view owner;
    Rect box;
};

// The extra row and column of zeros in sums let Sum read rectangles that touch the top or left
// edge without special cases.
struct Grid {
    bool built = false;
    std::uint64_t layoutPass = 0;
    Vector2 screen;
    int cols = 0, rows = 0;
    std::vector<std::uint8_t> taken;  // rows × cols
    std::vector<int> sums;            // (rows + 1) × (cols + 1) summed-area table of taken
    std::array<HeldBox, kHolds> holds{};
    std::size_t holdCount = 0;

    /// Cells (of kCell²) of the held boxes, other than `ignore`'s, a box (pixels) overlaps.
    int HeldCells(const Rect& b, std::string_view ignore) const {
        // Measures overlap area against each held box grown by the margin, then converts it to
        // cells so it can be added to the grid's count. Overlapping holds count more than once.
        float area = 0.0f;
        for (std::size_t i = 0; i < holdCount; ++i) {
            if (!ignore.empty() && holds[i].owner == ignore) continue;
            const Rect& h = holds[i].box;
            const float w = std::min(b.xMax(), h.xMax() + OverlaySpace::kMargin) -
                            std::max(b.xMin(), h.xMin() - OverlaySpace::kMargin);
            const float t = std::min(b.yMax(), h.yMax() + OverlaySpace::kMargin) -
                            std::max(b.yMin(), h.yMin() - OverlaySpace::kMargin);
            if (w > 0.0f && t > 0.0f) area += w * t;
        }
        // A sliver must not round down to free: an overlap of 4 × 4 pixels is 16 / 64 of a cell,
        // truncates to 0 and is raised to 1.
        return area > 0.0f ? std::max(1, static_cast<int>(area / (OverlaySpace::kCell * OverlaySpace::kCell))) : 0;
    }

    // Needs 0 <= c0 <= c1 <= cols, and likewise for rows, since the indices are not checked. The
    // top-left block is subtracted twice by the two strips and so added back once.
    int Sum(int c0, int r0, int c1, int r1) const {  // taken cells in [c0, c1) × [r0, r1)
        const int w = cols + 1;
        return sums[static_cast<std::size_t>(r1 * w + c1)] - sums[static_cast<std::size_t>(r0 * w + c1)] -
               sums[static_cast<std::size_t>(r1 * w + c0)] + sums[static_cast<std::size_t>(r0 * w + c0)];
    }

    /// Marks the cells a box (pixels, top-left origin) touches.
    void Take(float x0, float y0, float x1, float y1) {
        // Rounding outwards marks partly touched cells as well: x from 10 to 17 covers columns 1
        // and 2. The limits keep boxes that hang over the screen's edge inside the array.
        const int c0 = std::max(0, static_cast<int>(std::floor(x0 / OverlaySpace::kCell)));
        const int r0 = std::max(0, static_cast<int>(std::floor(y0 / OverlaySpace::kCell)));
        const int c1 = std::min(cols, static_cast<int>(std::ceil(x1 / OverlaySpace::kCell)));
        const int r1 = std::min(rows, static_cast<int>(std::ceil(y1 / OverlaySpace::kCell)));
        for (int r = r0; r < r1; ++r)
            std::fill_n(taken.begin() + static_cast<std::ptrdiff_t>(r * cols + c0), std::max(0, c1 - c0),
                        std::uint8_t{1});
    }

    // Works in two steps: mark the cells of the visible graphics, then sum them. The table is
    // filled even without a UI system, so queries then find an empty screen.
    void Build(Vector2 size) {
        screen = size;
        cols = std::max(0, static_cast<int>(std::ceil(size.x / OverlaySpace::kCell)));
        rows = std::max(0, static_cast<int>(std::ceil(size.y / OverlaySpace::kCell)));
        taken.assign(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows), 0);
        if (UiSystem* ui = UiSystem::Get()) {
            const float screenArea = size.x * size.y;
            for (const UiNode& node : ui->nodes()) {
                if (node.transform == nullptr || node.alpha < kVisibleAlpha) continue;
                GameObject& go = node.transform->gameObject();
                if (!go.activeInHierarchy()) continue;
                // What the element's graphics draw: the whole rectangle of a picture, the lines of
                // a text (a label's rectangle is often far larger than its words; an empty one
                // draws nothing).
                bool visible = false;
                Rect r;
                for (const auto& c : go.components()) {
                    auto* g = dynamic_cast<Graphic*>(c.get());
                    if (g == nullptr || !g->enabled || !g->isAlive() || g->color.a * node.alpha < kVisibleAlpha)
                        continue;
                    Rect part = node.rect;
                    if (auto* text = dynamic_cast<Text*>(g); text != nullptr && !text->InkRect(node.rect, part))
                        continue;
                    // Grows r to enclose the parts drawn so far; the first part replaces it, as
                    // the default rectangle must not count as a part.
                    r = visible ? Rect::MinMaxRect(std::min(r.xMin(), part.xMin()), std::min(r.yMin(), part.yMin()),
                                                   std::max(r.xMax(), part.xMax()), std::max(r.yMax(), part.yMax()))
                                : part;
                    visible = true;
                }
                if (!visible) continue;
                // The element's rectangle on the (y-up) screen as it stands unturned: a turning
                // graphic (a steering wheel) keeps one footprint, so what avoids it does not move.
                const Vector2 centre = node.toScreen.Apply(r.center());
                // The length of each transformed axis gives the scale without the rotation, so a
                // quarter turn leaves the footprint's width and height as they were.
                const float halfW = 0.5f * r.width * std::hypot(node.toScreen.a, node.toScreen.b);
                const float halfH = 0.5f * r.height * std::hypot(node.toScreen.c, node.toScreen.d);
                float x0 = centre.x - std::fabs(halfW), x1 = centre.x + std::fabs(halfW);
                float y0 = centre.y - std::fabs(halfH), y1 = centre.y + std::fabs(halfH);
                if (node.clipped) {
                    x0 = std::max(x0, node.clip.xMin());
                    x1 = std::min(x1, node.clip.xMax());
                    y0 = std::max(y0, node.clip.yMin());
                    y1 = std::min(y1, node.clip.yMax());
                }
                // Skips elements clipped away entirely or without area; written as a negation, the
                // test also skips NaN edges.
                if (!(x1 > x0 && y1 > y0)) continue;
                if ((x1 - x0) * (y1 - y0) > kBackdropShare * screenArea) continue;
                // Turns y over, so the upper edge y1 becomes the top. On a 1080 high screen, y
                // from 1000 to 1040 becomes 40 to 80, and 34 to 86 with the margin, which marks
                // rows 4 to 10.
                Take(x0 - OverlaySpace::kMargin, size.y - y1 - OverlaySpace::kMargin, x1 + OverlaySpace::kMargin,
                     size.y - y0 + OverlaySpace::kMargin);
            }
        }
        const int w = cols + 1;
        sums.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(rows + 1), 0);
        for (int r = 0; r < rows; ++r) {
            int line = 0;
            for (int c = 0; c < cols; ++c) {
                line += taken[static_cast<std::size_t>(r * cols + c)];
                // Each entry is the total above it plus this row's running count, so rows must be
                // summed from the top down.
                sums[static_cast<std::size_t>((r + 1) * w + c + 1)] =
                    sums[static_cast<std::size_t>(r * w + c + 1)] + line;
            }
        }
    }

    /// The grid of the last layout pass and the current screen.
    void Refresh() {
        const UiSystem* ui = UiSystem::Get();
        const std::uint64_t pass = ui != nullptr ? ui->layoutPass() : 0;
        const Vector2 size = UiSystem::ScreenSize();
        // The holds are no part of this test because Build does not read them.
        if (built && pass == layoutPass && size.x == screen.x && size.y == screen.y) return;
        built = true;
        layoutPass = pass;
        Build(size);
    }
};

// Created on first use and shared by all the static methods, so holds last from one call to the
// next.
Grid& G() {
    static Grid g;
    return g;
}

// Cells [c0, c1) × [r0, r1) a box covers, inside the screen.
struct CellBox {
    int c0, r0, c1, r1;
};

// Rounds outwards and clamps to the grid, which keeps the indices valid for Sum; a box without
// area on a cell line gives an empty range.
CellBox Cells(const Grid& g, const Rect& b) {
    const auto clampC = [&](float v) { return std::clamp(static_cast<int>(v), 0, g.cols); };
    const auto clampR = [&](float v) { return std::clamp(static_cast<int>(v), 0, g.rows); };
    return {clampC(std::floor(b.xMin() / OverlaySpace::kCell)), clampR(std::floor(b.yMin() / OverlaySpace::kCell)),
            clampC(std::ceil(b.xMax() / OverlaySpace::kCell)), clampR(std::ceil(b.yMax() / OverlaySpace::kCell))};
}

}  // namespace

int OverlaySpace::Find(Vector2 size, Rect& out, std::string_view ignore, Scan scan) {
    Grid& g = G();
    g.Refresh();
    const float w = std::max(0.0f, size.x), h = std::max(0.0f, size.y);
    const float left = kMargin, top = kMargin;
    const float right = g.screen.x - kMargin - w, bottom = g.screen.y - kMargin - h;
    // Without room for the box between the margins, or without a grid, the clamps below would have
    // reversed limits, so this must come first.
    if (right < left || bottom < top || g.cols == 0 || g.rows == 0) {
        out = {left, top, w, h};
        return INT_MAX;
    }
    // Box edges on cell lines (the first and last positions at the margins), so each candidate
    // is counted exactly with the summed-area table.
    const int cw = static_cast<int>(std::ceil(w / kCell)), ch = static_cast<int>(std::ceil(h / kCell));
    int best = INT_MAX;
    Rect bestBox{left, top, w, h};
    const int firstR = static_cast<int>(std::floor(top / kCell)), lastR = static_cast<int>(std::ceil(bottom / kCell));
    const int firstC = static_cast<int>(std::floor(left / kCell)), lastC = static_cast<int>(std::ceil(right / kCell));
    // The outer loop takes the axis that ranks first, so the first free place met is the one the
    // scan order asks for.
    const bool rowsFirst = scan == Scan::TopFirst;
    const int outerFirst = rowsFirst ? firstR : firstC, outerLast = rowsFirst ? lastR : lastC;
    const int innerFirst = rowsFirst ? firstC : firstR, innerLast = rowsFirst ? lastC : lastR;
    for (int o = outerFirst; o <= outerLast; ++o) {
        for (int i = innerFirst; i <= innerLast; ++i) {
            const int r = rowsFirst ? o : i, c = rowsFirst ? i : o;
            const float y = std::clamp(static_cast<float>(r) * kCell, top, bottom);
            const float x = std::clamp(static_cast<float>(c) * kCell, left, right);
            const int r0 = static_cast<int>(std::floor(y / kCell));
            // Off a cell line the box can touch one row more than ch: 340 high at y = 6 ends at
            // 346 and needs 44 rows, not 43. The cap at g.rows keeps the table reads in range.
            const int r1 = std::min(g.rows, std::max(r0 + ch, static_cast<int>(std::ceil((y + h) / kCell))));
            const int c0 = static_cast<int>(std::floor(x / kCell));
            const int c1 = std::min(g.cols, std::max(c0 + cw, static_cast<int>(std::ceil((x + w) / kCell))));
            const int n = g.Sum(c0, r0, c1, r1) + g.HeldCells({x, y, w, h}, ignore);
            // The strict comparison keeps the earliest of equally good places.
            if (n < best) {
                best = n;
                bestBox = {x, y, w, h};
                if (n == 0) {
                    out = bestBox;
                    return 0;
                }
            }
        }
    }
    out = bestBox;
    return best;
}

bool OverlaySpace::IsFree(const Rect& box, std::string_view ignore) {
    Grid& g = G();
    g.Refresh();
    if (box.xMin() < 0.0f || box.yMin() < 0.0f || box.xMax() > g.screen.x || box.yMax() > g.screen.y) return false;
    const CellBox c = Cells(g, box);
    // An empty cell range counts as free of graphics, but the held boxes are still checked.
    return (c.c1 <= c.c0 || c.r1 <= c.r0 || g.Sum(c.c0, c.r0, c.c1, c.r1) == 0) && g.HeldCells(box, ignore) == 0;
}

// An owner has at most one box: holding again replaces it. A new owner is dropped without notice
// once the array is full.
void OverlaySpace::Hold(std::string_view owner, const Rect& box) {
    Grid& g = G();
    for (std::size_t i = 0; i < g.holdCount; ++i)
        if (g.holds[i].owner == owner) {
            g.holds[i].box = box;
            return;
        }
    if (g.holdCount >= kHolds) return;
    g.holds[g.holdCount++] = {owner, box};
}

void OverlaySpace::Release(std::string_view owner) {
    Grid& g = G();
    for (std::size_t i = 0; i < g.holdCount; ++i)
        if (g.holds[i].owner == owner) {
            // The last hold fills the gap, which keeps the array dense; order does not matter, as
            // HeldCells goes through all of them.
            g.holds[i] = g.holds[--g.holdCount];
            return;
        }
}

// Old entries stay in the array but are not read beyond holdCount.
void OverlaySpace::ReleaseAll() { G().holdCount = 0; }

}  // namespace engine
