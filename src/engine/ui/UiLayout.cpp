#include "engine/ui/UiLayout.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectMask2D.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <utility>

namespace engine {
namespace {

// Angle (degrees) of the element's rotation in the screen plane: where its x axis points.
float PlaneAngle(const Quaternion& q) {
    const Vector3 x = q * Vector3(1.0f, 0.0f, 0.0f);
    if (std::fabs(x.x) < 1e-9f && std::fabs(x.y) < 1e-9f) return 0.0f;
    return std::atan2(x.y, x.x) * Mathf::Rad2Deg;
}

void CanvasFrame(Canvas& canvas, Vector2 screen, Rect& rect, UiAffine& map) {
    canvas.ApplyScreen(screen);
    const float s = canvas.scaleFactor();
    const Vector2 size = canvas.size();
    rect = Rect(-size.x * 0.5f, -size.y * 0.5f, size.x, size.y);
    map = UiAffine::Translate(screen * 0.5f) * UiAffine::Scale(Vector2(s, s));
}

// What the layout last wrote into each element's local position. When the transform has changed
// since, game code moved the element (localPosition, position): the anchored position takes the
// move over, as a rectangle transform does, instead of the layout undoing it.
struct Written {
    std::uint64_t id;  // the element's instance id; 0 once a later pass took the record over
    Vector3 position;
    std::uint32_t version;
    std::uint32_t pass;
};

// The records of the last pass in the order it visited the elements, so that a pass over an
// unchanged tree finds each element's record at its own place without a look-up. Elements the
// last pass did not visit (hidden, removed) and, once the order differs, the rest of the last
// pass wait in a map, until they are seen again or long forgotten.
struct Records {
    std::vector<Written> last;
    std::vector<Written> now;
    std::unordered_map<std::uint64_t, Written> parked;
    bool inOrder = true;  // every element of this pass so far was at its place in the last one
    std::uint32_t pass = 1;

    // Moves what is left of the last pass from `from` on into the map.
    void Park(std::size_t from) {
        for (std::size_t i = from; i < last.size(); ++i)
            if (last[i].id != 0) parked.insert_or_assign(last[i].id, last[i]);
    }
    // The record of the element `id` about to be placed, or one with pass 0 (never placed).
    Written Take(std::uint64_t id) {
        const std::size_t k = now.size();
        if (inOrder && k < last.size() && last[k].id == id) {
            const Written w = last[k];
            last[k].id = 0;
            return w;
        }
        if (inOrder) {
            Park(k);
            inOrder = false;
        }
        if (auto it = parked.find(id); it != parked.end()) {
            const Written w = it->second;
            parked.erase(it);
            return w;
        }
        return Written{id, Vector3(), 0, 0};
    }
    void BeginPass() {
        // Forgets elements the layout has not seen for a while (destroyed or long hidden).
        if (++pass % 600 == 0)
            std::erase_if(parked, [this](const auto& entry) { return pass - entry.second.pass > 600; });
        if (pass == 0) pass = 1;  // 0 marks an element not placed yet
        now.clear();
        inOrder = true;
    }
    void EndPass() {
        if (inOrder) Park(now.size());
        std::swap(last, now);
    }
};
Records& WrittenPositions() {
    static Records records;  // the layout runs on the main thread only
    return records;
}

// Writes the element's pivot into its local position; a move that game code made since the last
// pass is handed to the anchored position first (and so kept).
void Place(Transform& child, const Rect& parentRect, Rect& childRect, Vector2& pivot) {
    Records& records = WrittenPositions();
    const std::uint64_t id = child.GetInstanceID();
    const Written w = records.Take(id);
    if (w.pass != 0 && w.version != child.version()) {
        const Vector3 now = child.localPosition();
        const Vector2 moved(now.x - w.position.x, now.y - w.position.y);
        if (moved.x != 0.0f || moved.y != 0.0f) child.rect().anchoredPosition += moved;
    }
    UiLayout::ChildRect(parentRect, std::as_const(child).rect(), childRect, pivot);
    const Vector3 position(pivot.x, pivot.y, child.localPosition().z);
    if (!(child.localPosition() == position)) child.SetLocalPosition(position);  // unchanged: no new version
    records.now.push_back(Written{id, position, child.version(), records.pass});
}

struct Walker {
    std::vector<UiNode>& nodes;
    Canvas* canvas;

    // Screen-aligned bounds of a rectangle under a map.
    static Rect ScreenBounds(const Rect& r, const UiAffine& map) {
        const Vector2 a = map.Apply(r.min()), b = map.Apply(Vector2(r.xMax(), r.yMin()));
        const Vector2 c = map.Apply(r.max()), d = map.Apply(Vector2(r.xMin(), r.yMax()));
        const Vector2 lo = Vector2::Min(Vector2::Min(a, b), Vector2::Min(c, d));
        const Vector2 hi = Vector2::Max(Vector2::Max(a, b), Vector2::Max(c, d));
        return Rect::MinMaxRect(lo.x, lo.y, hi.x, hi.y);
    }

    void Visit(Transform& t, const Rect& rect, const UiAffine& map, float alpha, bool interactable, bool blocks,
               bool clipped, Rect clip) {
        // The element's canvas group and mask, in one walk over its components.
        const CanvasGroup* g = nullptr;
        const RectMask2D* mask = nullptr;
        for (const auto& c : t.gameObject().components()) {
            if (!c->isAlive()) continue;
            if (g == nullptr) g = GameObject::As<CanvasGroup>(c.get());
            if (mask == nullptr) mask = GameObject::As<RectMask2D>(c.get());
        }
        if (g != nullptr && g->enabled) {
            if (g->ignoreParentGroups) {
                alpha = 1.0f;
                interactable = true;
                blocks = true;
            }
            alpha *= std::clamp(g->alpha, 0.0f, 1.0f);
            interactable = interactable && g->interactable;
            blocks = blocks && g->blocksRaycasts;
        }
        nodes.push_back(UiNode{&t, canvas, map, rect, alpha, interactable, blocks, clipped, clip});
        if (mask != nullptr && mask->enabled) {
            const Rect own = ScreenBounds(rect, map);
            if (clipped) {  // nested masks: the overlap of both (empty when they do not meet)
                const float x0 = std::max(clip.xMin(), own.xMin()), y0 = std::max(clip.yMin(), own.yMin());
                clip = Rect::MinMaxRect(x0, y0, std::max(x0, std::min(clip.xMax(), own.xMax())),
                                        std::max(y0, std::min(clip.yMax(), own.yMax())));
            } else {
                clip = own;
            }
            clipped = true;
        }
        for (Transform* child : t.children()) {
            if (!child->gameObject().activeSelf()) continue;
            Rect childRect;
            Vector2 pivot;
            Place(*child, rect, childRect, pivot);
            Visit(*child, childRect, map * UiLayout::LocalMap(*child, pivot), alpha, interactable, blocks, clipped,
                  clip);
        }
    }
};

bool BelowAnotherCanvas(const Canvas& c) {
    for (const Transform* p = c.transform().parent(); p != nullptr; p = p->parent()) {
        if (const Canvas* above = p->gameObject().GetComponent<Canvas>(); above != nullptr && above->enabled)
            return true;
    }
    return false;
}

}  // namespace

void UiLayout::ChildRect(const Rect& parent, const RectData& d, Rect& rect, Vector2& pivotInParent) {
    const Vector2 pmin = parent.min();
    const Vector2 psize = parent.size();
    const Vector2 aMin = pmin + Vector2::Scale(d.anchorMin, psize);
    const Vector2 aMax = pmin + Vector2::Scale(d.anchorMax, psize);
    const Vector2 offMin = d.anchoredPosition - Vector2::Scale(d.sizeDelta, d.pivot);
    const Vector2 offMax = d.anchoredPosition + Vector2::Scale(d.sizeDelta, Vector2::one() - d.pivot);
    const Vector2 rmin = aMin + offMin;
    const Vector2 size = (aMax + offMax) - rmin;
    pivotInParent = rmin + Vector2::Scale(d.pivot, size);
    rect = Rect(-d.pivot.x * size.x, -d.pivot.y * size.y, size.x, size.y);
}

UiAffine UiLayout::LocalMap(const Transform& t, Vector2 pivotInParent) {
    const Vector3 s = t.localScale();
    const Quaternion& q = t.localRotation();
    // Most elements are not turned: skip the angle (the same map, without an atan2, sin and cos).
    if (q.x == 0.0f && q.y == 0.0f && q.z == 0.0f)
        return UiAffine::Translate(pivotInParent) * UiAffine::Scale(Vector2(s.x, s.y));
    return UiAffine::Translate(pivotInParent) * UiAffine::Rotate(PlaneAngle(q)) * UiAffine::Scale(Vector2(s.x, s.y));
}

void UiLayout::Build(Vector2 screen, std::vector<UiNode>& nodes) {
    nodes.clear();
    WrittenPositions().BeginPass();
    // Kept between passes (the layout runs on the main thread only), so a pass allocates nothing.
    static std::vector<Canvas*> canvases;
    canvases.clear();
    for (Canvas* c : Canvas::enabledCanvases()) {
        if (c->isActiveAndEnabled() && !BelowAnotherCanvas(*c)) canvases.push_back(c);
    }
    // By sorting order, equal orders as enabled (a stable insertion sort: a scene has few canvases).
    for (std::size_t i = 1; i < canvases.size(); ++i) {
        Canvas* c = canvases[i];
        std::size_t j = i;
        for (; j > 0 && c->sortingOrder < canvases[j - 1]->sortingOrder; --j) canvases[j] = canvases[j - 1];
        canvases[j] = c;
    }
    for (Canvas* c : canvases) {
        Rect rect;
        UiAffine map;
        CanvasFrame(*c, screen, rect, map);
        Transform& t = c->transform();
        const Vector3 centre(screen.x * 0.5f, screen.y * 0.5f, 0.0f);
        const Vector3 scale(c->scaleFactor(), c->scaleFactor(), 1.0f);
        if (!(t.localPosition() == centre)) t.SetLocalPosition(centre);
        if (!(t.localScale() == scale)) t.SetLocalScale(scale);
        Walker{nodes, c}.Visit(t, rect, map, 1.0f, true, true, false, Rect());
    }
    WrittenPositions().EndPass();
}

bool UiLayout::Locate(const Transform& t, Vector2 screen, Rect& rect, UiAffine& toScreen) {
    // Path from the element up to the canvas root.
    const Transform* chain[64];
    int n = 0;
    Canvas* canvas = nullptr;
    for (const Transform* p = &t; p != nullptr && n < 64; p = p->parent()) {
        chain[n++] = p;
        if (Canvas* c = p->gameObject().GetComponent<Canvas>(); c != nullptr && c->enabled && !BelowAnotherCanvas(*c)) {
            canvas = c;
            break;
        }
    }
    if (canvas == nullptr) return false;
    CanvasFrame(*canvas, screen, rect, toScreen);
    for (int i = n - 2; i >= 0; --i) {
        Rect childRect;
        Vector2 pivot;
        ChildRect(rect, chain[i]->rect(), childRect, pivot);
        toScreen = toScreen * LocalMap(*chain[i], pivot);
        rect = childRect;
    }
    return true;
}

}  // namespace engine
