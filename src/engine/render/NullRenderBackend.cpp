#include "engine/render/Mesh.h"
#include "engine/render/RenderBackend.h"

namespace engine {

// Counts the draw calls the OpenGL back end would make for the same frame, so that headless runs
// and benchmarks report comparable figures.
void NullRenderBackend::Draw(const RenderFrame& frame, RenderStats& stats) {
    auto count = [&](const std::vector<DrawItem>& items, int& calls) {
        for (const DrawItem& item : items) {
            ++calls;
            stats.triangles += static_cast<std::int64_t>(item.mesh->GetTriangles(item.subMesh).size() / 3);
        }
    };
    const bool shadows =
        frame.settings.shadows && !frame.lights.empty() && frame.lights.front().shadows && !frame.shadowCasters.empty();
    if (shadows) {
        int calls = 0;
        count(frame.shadowCasters, calls);
        stats.shadowDrawCalls += calls;
        stats.drawCalls += calls;
    }
    count(frame.opaque, stats.drawCalls);
    count(frame.transparent, stats.drawCalls);
    if (frame.clearToSky) ++stats.drawCalls;
    if (!frame.glows.empty()) ++stats.drawCalls;
    if (!frame.particles.empty()) ++stats.drawCalls;
}

}  // namespace engine
