/*
 * Turns an image into one textured shape for the draw list. DrawContent shifts the rectangle,
 * shrinks it if the sprite's aspect is to be kept, and then cuts it by the fill amount. A partial
 * radial fill leaves early as a fan; the other cases end as a quad. Rectangle and texture
 * coordinates are cut by the same fraction, so a partial fill crops the picture and does not
 * squeeze it.
 */
#include "engine/ui/Image.h"

#include "engine/render/Texture.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UiDrawList.h"
#include "engine/ui/UiLayout.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Point on the border of the square [-1, 1]² in direction `degrees` (counter-clockwise from +x).
Vector2 SquareBorder(float degrees) {
    const float r = degrees * Mathf::Deg2Rad;
    const Vector2 d(std::cos(r), std::sin(r));
    const float m = std::max(std::fabs(d.x), std::fabs(d.y));
    // Dividing by the larger component pushes the unit vector out to the square: at 45 degrees
    // both are about 0.707, which gives the corner (1, 1).
    return d / m;
}

}  // namespace

void Image::DrawContent(UiDrawList& list, const UiNode& node, Vector2 offset, Color c) {
    if (!list.active()) return;
    Rect r = node.rect;
    r.x += offset.x;
    r.y += offset.y;
    Rect uv(0.0f, 0.0f, 1.0f, 1.0f);
    uintptr_t texture = 0;
    if (sprite && sprite->texture()) {
        uv = sprite->uv();
        texture = UiDrawList::Resolve(*sprite->texture());
        const Vector2 size = sprite->size();
        if (preserveAspect && size.x > 0.0f && size.y > 0.0f && r.width > 0.0f && r.height > 0.0f) {
            // The smaller ratio makes both sides fit: a 100 × 50 sprite in a 200 × 200 rectangle
            // gets k = 2, so it is drawn 200 × 100 with 50 left free below and above.
            const float k = std::min(r.width / size.x, r.height / size.y);
            const Vector2 fitted = size * k;
            r = Rect(r.x + (r.width - fitted.x) * 0.5f, r.y + (r.height - fitted.y) * 0.5f, fitted.x, fitted.y);
        }
    }
    const float fill = type == Type::Filled ? std::clamp(fillAmount, 0.0f, 1.0f) : 1.0f;
    if (fill <= 0.0f) return;

    if (type == Type::Filled && fillMethod == FillMethod::Radial360 && fill < 1.0f) {
        // A fan from the centre over the swept angle; the border between corners is straight, so the
        // start, the corners inside the sweep and the end describe the filled part exactly.
        static constexpr float kStart[] = {-90.0f, 0.0f, 90.0f, 180.0f};
        const float start = kStart[std::clamp(fillOrigin, 0, 3)];
        const float sweep = fill * 360.0f * (fillClockwise ? -1.0f : 1.0f);
        Vector2 points[8];
        Vector2 uvs[8];
        int n = 0;
        auto add = [&](Vector2 square) {
            const Vector2 local(r.x + (square.x + 1.0f) * 0.5f * r.width, r.y + (square.y + 1.0f) * 0.5f * r.height);
            points[n] = node.toScreen.Apply(local);
            uvs[n] = Vector2(uv.x + (square.x + 1.0f) * 0.5f * uv.width, uv.y + (square.y + 1.0f) * 0.5f * uv.height);
            ++n;
        };
        add(Vector2::zero());
        add(SquareBorder(start));
        for (int k = 1; k <= 4; ++k) {  // the corners passed, in sweep order
            const float step = fillClockwise ? -90.0f : 90.0f;
            const float corner = start + 45.0f * (fillClockwise ? -1.0f : 1.0f) + step * static_cast<float>(k - 1);
            // The strict test leaves out a corner that the end point will add itself. Half a turn
            // from the bottom passes the corners 45 and 135 degrees away, giving five points; the
            // most possible is seven, which fits the arrays.
            if (std::fabs(corner - start) < std::fabs(sweep)) add(SquareBorder(corner));
        }
        add(SquareBorder(start + sweep));
        list.Fan(points, uvs, n, texture, c);
        return;
    }

    if (type == Type::Filled && fill < 1.0f) {
        if (fillMethod == FillMethod::Horizontal) {
            const float w = r.width * fill;
            if (fillOrigin == 1) {
                r.x += r.width - w;
                // At fill 0.25 on a 200 wide rectangle, the quad moves right by 150 and sampling
                // starts three quarters into the sprite's uv range.
                uv.x += uv.width * (1.0f - fill);
            }
            r.width = w;
            uv.width *= fill;
        } else if (fillMethod == FillMethod::Vertical) {
            const float h = r.height * fill;
            if (fillOrigin == 1) {
                r.y += r.height - h;
                uv.y += uv.height * (1.0f - fill);
            }
            r.height = h;
            uv.height *= fill;
        }
    }
    const Vector2 corners[4] = {
        node.toScreen.Apply(Vector2(r.xMin(), r.yMin())), node.toScreen.Apply(Vector2(r.xMax(), r.yMin())),
        node.toScreen.Apply(Vector2(r.xMax(), r.yMax())), node.toScreen.Apply(Vector2(r.xMin(), r.yMax()))};
    list.Quad(corners, uv, texture, c);
}

}  // namespace engine
