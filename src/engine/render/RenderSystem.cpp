/*
 * Works out what each camera sees and hands it to the back end. Render() takes the pose of each
 * mesh renderer once, then for each camera lets FillFrame cull, sort and fill one reused
 * RenderFrame before the back end draws it. A last pass marks which renderers were in view and
 * completes the statistics. The registry lists must not change during this, because poses are
 * matched to renderers by index. Screenshots are queued and written later by
 * WritePendingScreenshots.
 */
#include "engine/render/RenderSystem.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/math/Mathf.h"
#include "engine/render/Camera.h"
#include "engine/render/LensFlare.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/RenderResources.h"
#include "engine/render/Texture.h"

#include "engine/core/Debug.h"

#include <algorithm>
#include <chrono>
#include <functional>

namespace engine {

namespace {

RenderSystem* g_current = nullptr;

// The six planes of a view-projection (OpenGL clip space), each as (normal, d) with the inside
// where dot(normal, p) + d >= 0.
struct Frustum {
    Vector4 planes[6];
    explicit Frustum(const Matrix4x4& m) {
        const Vector4 r0 = m.GetRow(0), r1 = m.GetRow(1), r2 = m.GetRow(2), r3 = m.GetRow(3);
        // A point is inside when its clip x lies between -w and w. That is two tests, (r3 + r0) ·
        // p >= 0 and (r3 - r0) · p >= 0, and likewise for y and z. The planes are not normalised,
        // which is fine as only the sign is used.
        planes[0] = r3 + r0;
        planes[1] = r3 - r0;
        planes[2] = r3 + r1;
        planes[3] = r3 - r1;
        planes[4] = r3 + r2;
        planes[5] = r3 - r2;
    }
    bool Intersects(const Bounds& b) const {
        for (const Vector4& p : planes) {
            // r is how far the box reaches along the plane's normal. For the plane x >= 0 and a
            // box with x extent 2, a centre at -1 gives s + r = 1 and stays, while -3 gives -1 and
            // is out. A box near a corner of the view can pass without being inside.
            const float r =
                b.extents.x * Mathf::Abs(p.x) + b.extents.y * Mathf::Abs(p.y) + b.extents.z * Mathf::Abs(p.z);
            const float s = p.x * b.center.x + p.y * b.center.y + p.z * b.center.z + p.w;
            if (s + r < 0.0f) return false;
        }
        return true;
    }
};

float Luminance(const Light& l) { return l.color.grayscale() * Mathf::Max(0.0f, l.intensity); }

// A stable sort that keeps its merge buffer between frames (std::stable_sort takes a fresh one
// from the heap on every call): insertion sort of short runs, then bottom-up merges. Equal items
// keep their order, so the result is the one std::stable_sort gives.
template <typename T, typename Less>
void StableSort(std::vector<T>& v, std::vector<T>& buffer, Less less) {
    const std::size_t n = v.size();
    if (n < 2) return;
    constexpr std::size_t kRun = 16;
    for (std::size_t lo = 0; lo < n; lo += kRun) {
        const std::size_t hi = std::min(lo + kRun, n);
        for (std::size_t i = lo + 1; i < hi; ++i) {
            T x = v[i];
            std::size_t j = i;
            for (; j > lo && less(x, v[j - 1]); --j) v[j] = v[j - 1];
            v[j] = x;
        }
    }
    if (n <= kRun) return;
    buffer.resize(n);
    T* src = v.data();
    T* dst = buffer.data();
    // Each pass merges neighbouring runs into the other array and then swaps the two. With 40
    // items, runs of 16, 16 and 8 become 32 and 8, then 40. After an odd number of passes the
    // result lies in the buffer, hence the copy at the end.
    for (std::size_t width = kRun; width < n; width *= 2) {
        for (std::size_t lo = 0; lo < n; lo += 2 * width) {
            const std::size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
            // On a tie the item of the left run goes first, which is what keeps the sort stable.
            std::size_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi) dst[k++] = less(src[j], src[i]) ? src[j++] : src[i++];
            while (i < mid) dst[k++] = src[i++];
            while (j < hi) dst[k++] = src[j++];
        }
        std::swap(src, dst);
    }
    if (src != v.data()) std::copy(src, src + n, v.data());
}

}  // namespace

RenderSystem::RenderSystem() { g_current = this; }

RenderSystem::~RenderSystem() {
    // A newer system may have taken over as the current one, and destroying an older one must not
    // unset it.
    if (g_current == this) g_current = nullptr;
}

RenderSystem* RenderSystem::Current() { return g_current; }

RenderSystem& RenderSystem::Install(Engine& engine) {
    RenderResources::RegisterLoaders();
    // Calling Install again returns the system already there, after registering the loaders anew,
    // so they come back if Resources was reset.
    if (RenderSystem* existing = engine.FindSystem<RenderSystem>()) return *existing;
    return engine.EmplaceSystem<RenderSystem>(0);
}

void RenderSystem::SetTargetSize(int width, int height) {
    m_targetWidth = std::max(0, width);
    m_targetHeight = std::max(0, height);
}

// A size of 0 means none was set, and the input system's screen size is used. Width and height
// fall back separately.
int RenderSystem::targetWidth() const { return m_targetWidth > 0 ? m_targetWidth : Input::screenWidth(); }
int RenderSystem::targetHeight() const { return m_targetHeight > 0 ? m_targetHeight : Input::screenHeight(); }

const Material& RenderSystem::FallbackMaterial() {
    // One static object, so its address can be kept in draw items and serves as a steady sort key.
    static const Material grey(Material::Shading::Lit, Color(0.6f, 0.6f, 0.6f, 1.0f));
    return grey;
}

RenderFrame RenderSystem::BuildFrame(const Camera& camera) const {
    RenderFrame f;
    Scratch scratch;
    // Uses its own scratch space, as a const method cannot borrow m_scratch. The overload below
    // reuses both m_scratch and the caller's vectors.
    FillFrame(camera, f, scratch, nullptr);
    return f;
}

void RenderSystem::BuildFrame(const Camera& camera, RenderFrame& out) { FillFrame(camera, out, m_scratch, nullptr); }

void RenderSystem::UpdatePoses() {
    const auto& renderers = RenderRegistry::List<MeshRenderer>();
    m_poses.resize(renderers.size());
    for (std::size_t i = 0; i < renderers.size(); ++i) {
        const MeshRenderer* r = renderers[i];
        // The entry keeps whatever it held before, so readers of m_poses must check the mesh
        // first.
        if (!r->mesh) continue;
        RendererPose& p = m_poses[i];
        p.model = r->transform().localToWorldMatrix();
        p.world = r->mesh->bounds().Transformed(p.model);
    }
}

// With poses given, entry i must belong to renderer i of the registry list; with null, each pose
// is worked out on the spot. The lists in f are cleared but keep their memory, so a reused frame
// seldom allocates.
void RenderSystem::FillFrame(const Camera& camera, RenderFrame& f, Scratch& scratch,
                             const std::vector<RendererPose>* poses) const {
    const Transform& ct = camera.transform();
    f.cameraPosition = ct.position();
    f.cameraForward = ct.forward();
    f.view = camera.worldToCameraMatrix();
    f.projection = camera.projectionMatrix();
    f.nearClip = camera.nearClipPlane;
    f.farClip = camera.farClipPlane;
    f.fieldOfView = camera.fieldOfView;
    f.viewport = camera.rect;
    // Depth leaves the colours and clears only depth, so such a camera draws over the picture of
    // an earlier one; Nothing clears neither.
    f.clearColor =
        camera.clearFlags == Camera::ClearFlags::Skybox || camera.clearFlags == Camera::ClearFlags::SolidColor;
    f.clearToSky = camera.clearFlags == Camera::ClearFlags::Skybox;
    f.clearDepth = camera.clearFlags != Camera::ClearFlags::Nothing;
    f.clearWith = camera.backgroundColor;
    f.settings = RenderSettings::current();
    f.lights.clear();
    f.opaque.clear();
    f.transparent.clear();
    f.shadowCasters.clear();
    f.glows.clear();
    f.particles.clear();

    // Lights: the brightest shadow caster first (it alone casts shadows), then by brightness.
    // Insertion sort (stable; a scene has a handful of lights).
    std::vector<const Light*>& lights = scratch.lights;
    lights.assign(Light::allLights().begin(), Light::allLights().end());
    for (std::size_t i = 1; i < lights.size(); ++i) {
        const Light* x = lights[i];
        std::size_t j = i;
        for (; j > 0 && Luminance(*x) > Luminance(*lights[j - 1]); --j) lights[j] = lights[j - 1];
        lights[j] = x;
    }
    auto caster = std::find_if(lights.begin(), lights.end(), [](const Light* l) { return l->shadows; });
    // Moves the caster to the front and shifts the brighter ones back by one: brightness 5, 3
    // (shadows), 1 becomes 3, 5, 1. Below, the shadow flag is passed on for index 0 alone.
    if (caster != lights.end()) std::rotate(lights.begin(), caster, caster + 1);
    for (std::size_t i = 0; i < lights.size(); ++i) {
        const Light* l = lights[i];
        f.lights.push_back({l->direction(), l->color * Mathf::Max(0.0f, l->intensity), i == 0 && l->shadows});
    }

    const Frustum frustum(f.projection * f.view);
    const float shadowReach = f.settings.shadowDistance;
    const bool shadows = f.settings.shadows && !f.lights.empty() && f.lights.front().shadows;
    const auto& renderers = RenderRegistry::List<MeshRenderer>();
    for (std::size_t i = 0; i < renderers.size(); ++i) {
        const MeshRenderer* r = renderers[i];
        if (!r->mesh || r->mesh->subMeshCount() == 0) continue;
        // Layer 3 is tested as bit value 8. A renderer masked out here does not cast shadows for
        // this camera either.
        const unsigned layerBit = 1u << static_cast<unsigned>(r->gameObject().layer());
        if ((camera.cullingMask & layerBit) == 0) continue;
        RendererPose local;
        if (!poses) {
            local.model = r->transform().localToWorldMatrix();
            local.world = r->mesh->bounds().Transformed(local.model);
        }
        const RendererPose& pose = poses ? (*poses)[i] : local;
        const Bounds& world = pose.world;
        const float dist = Vector3::Distance(world.center, f.cameraPosition);
        const bool visible = frustum.Intersects(world);
        // Measured to the near side of the bounding sphere: a centre 65 m away with a radius of 6
        // m counts as 59 and still casts at a reach of 60. A caster outside the view is kept,
        // since its shadow may fall inside.
        const bool casts = shadows && r->castShadows && dist - world.extents.magnitude() < shadowReach;
        if (!visible && !casts) continue;
        const auto& mats = r->sharedMaterials();
        for (int s = 0; s < r->mesh->subMeshCount(); ++s) {
            const Material* m = static_cast<std::size_t>(s) < mats.size() && mats[static_cast<std::size_t>(s)]
                                    ? mats[static_cast<std::size_t>(s)].get()
                                    : &FallbackMaterial();
            DrawItem item{r->mesh.get(), s, m, pose.model, r->castShadows, r->receiveShadows, dist};
            if (visible) (m->transparent ? f.transparent : f.opaque).push_back(item);
            if (casts && !m->transparent) f.shadowCasters.push_back(item);
        }
    }
    // Groups items by material address and runs near to far within a material. std::less is used
    // because a plain < on unrelated pointers has no guaranteed order.
    StableSort(f.opaque, scratch.sortBuffer, [](const DrawItem& a, const DrawItem& b) {
        if (a.material != b.material) return std::less<const Material*>()(a.material, b.material);
        return a.viewDistance < b.viewDistance;
    });
    StableSort(f.transparent, scratch.sortBuffer,
               [](const DrawItem& a, const DrawItem& b) { return a.viewDistance > b.viewDistance; });

    // Glows: at least minPixelSize across, skipped behind the camera.
    const float pixelsHigh = Mathf::Max(1.0f, static_cast<float>(targetHeight()) * camera.rect.height);
    // The clamp keeps the half angle below 90 degrees, where the tangent has no finite value.
    const float tanHalf = Mathf::Tan(Mathf::Clamp(camera.fieldOfView, 0.05f, 179.0f) * 0.5f * Mathf::Deg2Rad);
    for (const LensFlare* g : RenderRegistry::List<LensFlare>()) {
        const Vector3 p = g->transform().position();
        const float ahead = Vector3::Dot(p - f.cameraPosition, f.cameraForward);
        if (ahead <= camera.nearClipPlane || ahead > camera.farClipPlane) continue;
        // With a 60 degree view 1080 pixels high, a pixel covers about 0.107 m at 100 m ahead, so
        // a minPixelSize of 4 makes the glow at least 0.43 m wide.
        const float metresPerPixel = 2.0f * ahead * tanHalf / pixelsHigh;
        // Above 1, brightness only enlarges the glow: 3 gives triple size at full alpha. Below 1
        // it also fades it: 0.5 halves both.
        const float b = Mathf::Clamp(g->brightness, 0.0f, 10.0f);
        const float size = Mathf::Max(g->size * b, g->minPixelSize * metresPerPixel);
        Color c = g->color;
        c.a *= Mathf::Min(1.0f, b);
        if (c.a <= 0.0f) continue;
        f.glows.push_back({p, size, 0.0f, c});
    }

    for (const ParticleEmitter* e : RenderRegistry::List<ParticleEmitter>()) {
        for (const auto& p : e->particles()) {
            const float ahead = Vector3::Dot(p.position - f.cameraPosition, f.cameraForward);
            if (ahead <= camera.nearClipPlane || ahead > camera.farClipPlane) continue;
            const Color c = e->ColorOf(p);
            if (c.a <= 0.003f) continue;
            f.particles.push_back({p.position, e->SizeOf(p), p.rotation, c});
        }
    }
    const Vector3 eye = f.cameraPosition;
    // Squared distances give the same order without a square root. The order must be worked out
    // for each camera, as it depends on the eye.
    std::sort(f.particles.begin(), f.particles.end(), [&](const BillboardItem& a, const BillboardItem& b) {
        return (a.position - eye).sqrMagnitude() > (b.position - eye).sqrMagnitude();
    });
}

void RenderSystem::Render() {
    // Runs before the headless exit, so a frame that draws nothing reports zeros rather than old
    // counts.
    m_stats.BeginFrame();
    if (!drawsFrames()) return;  // headless: nothing draws, so nothing is worked out
    const auto t0 = std::chrono::steady_clock::now();
    RenderBackend* backend = m_backend ? m_backend : &m_null;
    backend->BeginFrame(targetWidth(), targetHeight());
    Camera::AllCameras(m_cameras);
    // Done once per frame; all cameras and the visibility pass below share the result.
    UpdatePoses();
    // No camera: a clean black picture under the UI rather than whatever the buffer last held.
    if (m_cameras.empty()) backend->Clear(Color::black());
    for (Camera* cam : m_cameras) {
        // m_frame is overwritten for the next camera, so Draw must finish with it before
        // returning.
        FillFrame(*cam, m_frame, m_scratch, &m_poses);
        backend->Draw(m_frame, m_stats);
        ++m_stats.cameras;
        m_stats.particles += static_cast<int>(m_frame.particles.size());
    }
    // Visibility flags: a renderer is visible when some camera's view holds it.
    const auto& renderers = RenderRegistry::List<MeshRenderer>();
    // All flags are cleared first, then any camera may set one, and a renderer already found
    // visible is not tested again. Only the view counts here, not the culling mask.
    for (MeshRenderer* r : renderers) r->SetVisible(false);
    for (Camera* cam : m_cameras) {
        const Frustum frustum(cam->projectionMatrix() * cam->worldToCameraMatrix());
        for (std::size_t i = 0; i < renderers.size(); ++i) {
            MeshRenderer* r = renderers[i];
            if (!r->isVisible() && r->mesh && frustum.Intersects(m_poses[i].world)) r->SetVisible(true);
        }
    }
    for (MeshRenderer* r : renderers) m_stats.visibleRenderers += r->isVisible() ? 1 : 0;
    // Renderers without a mesh are never marked visible, so they count as culled.
    m_stats.culledRenderers = static_cast<int>(renderers.size()) - m_stats.visibleRenderers;
    m_stats.renderMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void RenderSystem::OnSceneUnloaded() { RenderSettings::Reset(); }

bool RenderSystem::Screenshot(const std::string& path) {
    if (!m_backend) {
        Debug::LogWarning("Screenshot: no picture to save in a run without a window ('{}')", path);
        return false;
    }
    // True means the shot is queued, not saved; whether writing worked is known only from
    // WritePendingScreenshots.
    m_pendingShots.push_back(path);
    return true;
}

bool RenderSystem::WritePendingScreenshots() {
    bool ok = true;
    // The save stands before && ok so that it still runs after an earlier one failed. The queue is
    // then emptied, and failed shots are not tried again.
    for (const std::string& path : m_pendingShots) ok = SaveScreenshotNow(path) && ok;
    m_pendingShots.clear();
    return ok;
}

bool RenderSystem::SaveScreenshotNow(const std::string& path) {
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    if (!m_backend || !m_backend->ReadPixels(w, h, rgba)) {
        Debug::LogError("Screenshot: could not read the picture for '{}'", path);
        return false;
    }
    Texture shot(w, h);
    shot.pixels() = std::move(rgba);
    if (!shot.SavePng(path)) return false;
    Debug::Log("Screenshot saved: {} ({} x {})", path, w, h);
    return true;
}

}  // namespace engine
