/*
 * Works out a graphic's final colour, has its shadow effects drawn through DrawContent ahead of
 * the content itself, and tests screen points by taking them back into element space.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/UiDrawList.h"
#include "engine/ui/UiLayout.h"

namespace engine {

void Graphic::Draw(UiDrawList& list, const UiNode& node) {
    Color c = color * tint;
    c.a *= node.alpha;
    if (c.a <= 0.0f) return;
    for (const auto& component : gameObject().components()) {
        auto* effect = dynamic_cast<Shadow*>(component.get());
        if (effect == nullptr || !effect->isAlive() || !effect->enabled) continue;
        Color ec = effect->effectColor;
        // With color and node alpha both 0.5 and a white tint, the effect keeps a quarter of its
        // own alpha, or half when useGraphicAlpha is off.
        ec.a *= node.alpha * (effect->useGraphicAlpha ? color.a * tint.a : 1.0f);
        for (Vector2 offset : effect->Offsets()) DrawContent(list, node, offset, ec);
    }
    DrawContent(list, node, Vector2::zero(), c);
}

bool Graphic::Contains(const UiNode& node, Vector2 screenPoint) {
    UiAffine inverse;
    if (!node.toScreen.Invert(inverse)) return false;
    const Vector2 p = inverse.Apply(screenPoint);
    const Rect& r = node.rect;
    return p.x >= r.xMin() && p.x <= r.xMax() && p.y >= r.yMin() && p.y <= r.yMax();
}

}  // namespace engine
