#pragma once
// Where a developer overlay (a read-out table, a frame-time window) can go without covering the
// game's own UI. The screen is held as a grid of small cells; a cell is taken when a visible UI
// graphic of this frame's layout (with a margin around it) touches it. Boxes that overlays hold
// are kept clear of too, with the same margin. Find looks for the first place, top to bottom and
// left to right (or left to right, then top to bottom), where a box of a given size covers neither.
//
//   engine::Rect box;
//   if (engine::OverlaySpace::Find({860, 340}, box) == 0) { /* box is free of the HUD */ }
//   engine::OverlaySpace::Hold("Developer", windowRect);   // other overlays keep clear of it
//
// Coordinates are screen pixels with the origin at the top left and y down (the overlays' own
// convention; the UI layout's y-up screen is turned over here). The grid is built when first asked
// after a layout pass of the UI system (in a frame, the overlays ask after the UI's drawing pass);
// its storage grows only when the screen does, so a frame's search allocates nothing. Graphics that cover most of the
// screen (a dimmed backdrop, a full-screen panel) are not counted: nothing could be placed beside them. A turned
// graphic counts with its rectangle unturned (a steering wheel keeps one footprint as it turns).

#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"

#include <string_view>

namespace engine {

class OverlaySpace {
public:
    static constexpr float kCell = 8.0f;    ///< Grid cell edge (pixels)
    static constexpr float kMargin = 6.0f;  ///< Clearance kept around every UI graphic (pixels)

    /// Which free place Find takes: the top-most (of those the left-most), or the left-most (of
    /// those the top-most).
    enum class Scan { TopFirst, LeftFirst };

    /// The first place in `scan` order for a box of `size` inside the screen (kMargin from its
    /// edges) that covers no taken cell and no box held by an owner other than `ignore`; returns 0
    /// then. When there is no such place, `out` is the place covering the fewest taken cells and
    /// their number is returned (a box larger than the screen sits at the top left and counts as
    /// covering everything).
    static int Find(Vector2 size, Rect& out, std::string_view ignore = {}, Scan scan = Scan::TopFirst);
    /// A box other overlays keep clear of (pixels, top-left origin), kept under `owner` until it is
    /// held again or released. Up to eight owners; `owner` must outlive the hold (a literal).
    static void Hold(std::string_view owner, const Rect& box);
    static void Release(std::string_view owner);
    /// Forgets every hold (tests).
    static void ReleaseAll();
    /// True when the box lies on the screen and covers no taken cell of this frame's grid and no
    /// box held by an owner other than `ignore`.
    static bool IsFree(const Rect& box, std::string_view ignore = {});
};

}  // namespace engine
