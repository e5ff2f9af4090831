#pragma once
// PixelCanvas: drawing into the pixels of a texture (plots, traces, small gauges) that the
// renderer or an overlay then shows. Coordinates are texels, x right and y up from the bottom row
// (the texture's own convention); everything is clipped to the picture, so any coordinates are
// safe. Nothing allocates after construction; Apply() marks the texture for upload.
//
//   vehicle::PixelCanvas plot(256, 64);
//   plot.Clear(ColorTable::Get(ColorTable::Entry::PanelBack));
//   plot.Graph(rpmHistory, 0.0f, 7000.0f, ColorTable::Get(ColorTable::Entry::Amber));
//   plot.Apply();
//   canvas->Image(plot.texture(), {x, y, 256, 64});

#include "engine/math/Color.h"
#include "vehicle/diagnostics/CircularBuffer.h"

#include <cstdint>
#include <memory>

namespace engine {
class Texture;
}

namespace vehicle {

class PixelCanvas {
public:
    /// A width × height canvas (each at least 1), transparent.
    PixelCanvas(int width, int height);

    int width() const;
    int height() const;
    const std::shared_ptr<engine::Texture>& texture() const { return m_texture; }

    void Clear(const engine::Color& color);
    /// One texel; outside the picture nothing happens.
    void SetPixel(int x, int y, const engine::Color& color);
    engine::Color GetPixel(int x, int y) const;
    /// A line between two texels, both ends included (Bresenham), clipped to the picture.
    void Line(int x0, int y0, int x1, int y1, const engine::Color& color);
    /// A filled rectangle from (x, y) (its lower-left texel), w × h texels, clipped.
    void FillRect(int x, int y, int w, int h, const engine::Color& color);
    /// A polyline of the values of `values` (oldest at the left, one per texel column, the newest at
    /// the right edge), scaled so that `low` is the bottom row and `high` the top; values outside
    /// are held at the edges.
    void Graph(const CircularBuffer<float>& values, float low, float high, const engine::Color& color);
    /// Marks the pixels changed so the GPU copy is refreshed.
    void Apply();

private:
    std::shared_ptr<engine::Texture> m_texture;
};

}  // namespace vehicle
