/*
 * Draws a RenderFrame with OpenGL: a shadow map for the first light, then opaque surfaces, sky,
 * transparent surfaces and billboards. Meshes and textures are uploaded the first time they are
 * needed and kept by id with the version they were made from, so a changed version causes a new
 * upload. Initialize must succeed before anything is drawn, and BeginFrame sets the target size
 * and frees GPU objects whose owners are gone. The draw methods share GL state, so each puts back
 * the culling, depth and blend settings that the next one relies on.
 */
#include "engine/render/GlRenderer.h"

#include "engine/math/Mathf.h"
#include "engine/render/GpuReleaseQueue.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/ShaderSources.h"
#include "engine/render/Texture.h"

#include <epoxy/gl.h>
#include "engine/core/Debug.h"

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

// Interleaved mesh vertex: position, normal, uv (floats), colour (bytes).
struct MeshVertex {
    float position[3];
    float normal[3];
    float uv[2];
    std::uint8_t color[4];
};
// Eight floats make 32 bytes and the four colour bytes bring it to 36, so there is no padding in
// the uploaded array.
static_assert(sizeof(MeshVertex) == 36);

// Billboard vertex: position, uv, colour (floats).
constexpr int kBillboardFloats = 9;

// Adding 0.5 rounds to nearest instead of cutting off: 0.5 gives 127.5 + 0.5 = 128. The clamp
// keeps values outside 0..1 from wrapping.
std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(Mathf::Clamp01(v) * 255.0f + 0.5f); }

// GL_FALSE means no transpose, so the data has to be column by column. A location of -1, a uniform
// the program does not have, is skipped.
void SetMatrix(int loc, const Matrix4x4& m) {
    if (loc >= 0) glUniformMatrix4fv(loc, 1, GL_FALSE, m.data());
}

void SetColor3(int loc, const Color& c, float scale = 1.0f) {
    if (loc >= 0) glUniform3f(loc, c.r * scale, c.g * scale, c.b * scale);
}

// Upper 3×3 of the inverse transpose: turns normals like the surface turns (non-uniform scale too).
void NormalMatrix(const Matrix4x4& model, float out[9]) {
    // A model scaled by (2, 1, 1) yields (0.5, 1, 1) on the diagonal, which keeps normals
    // perpendicular to the stretched surface. Their length changes, so the result is not a unit
    // normal.
    Matrix4x4 it = model.inverse().transpose();
    // Written column by column for glUniformMatrix3fv: row 0 of column 1 goes to out[3].
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) out[c * 3 + r] = it(r, c);
}

}  // namespace

// Collecting is on for the renderer's lifetime; ReleaseFreed takes the ids gathered meanwhile and
// the destructor switches it off.
GlRenderer::GlRenderer(GlShader::Dialect dialect) : m_dialect(dialect) { GpuReleaseQueue::SetCollecting(true); }

// The GL context that made these objects must still be current here, because every delete below is
// a GL call.
GlRenderer::~GlRenderer() {
    GpuReleaseQueue::SetCollecting(false);
    for (auto& [id, m] : m_meshes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    for (auto& [id, t] : m_textures) glDeleteTextures(1, &t.name);
    if (m_white != 0) glDeleteTextures(1, &m_white);
    if (m_emptyVao != 0) glDeleteVertexArrays(1, &m_emptyVao);
    if (m_billboardVao != 0) glDeleteVertexArrays(1, &m_billboardVao);
    if (m_billboardVbo != 0) glDeleteBuffers(1, &m_billboardVbo);
    if (m_shadowFbo != 0) glDeleteFramebuffers(1, &m_shadowFbo);
    if (m_shadowTexture != 0) glDeleteTextures(1, &m_shadowTexture);
}

bool GlRenderer::Initialize() {
    // Build stands to the left of && so that each program is still built after an earlier one has
    // failed. On failure m_ready is not set, and Draw, Clear, ReadPixels and TextureHandle then do
    // nothing.
    bool ok = m_meshShader.Build("mesh", shaders::kMeshVertex, shaders::kMeshFragment, m_dialect);
    ok = m_shadowShader.Build("shadow", shaders::kShadowVertex, shaders::kShadowFragment, m_dialect) && ok;
    ok = m_skyShader.Build("sky", shaders::kSkyVertex, shaders::kSkyFragment, m_dialect) && ok;
    ok = m_billboardShader.Build("billboard", shaders::kBillboardVertex, shaders::kBillboardFragment, m_dialect) && ok;
    if (!ok) return false;

    // One white texel, bound by DrawSurfaces for materials without a texture, so that the same
    // program serves both kinds.
    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &m_white);
    glBindTexture(GL_TEXTURE_2D, m_white);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // GL's default minifying filter expects mipmaps, and without them this texture would be
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    glGenVertexArrays(1, &m_emptyVao);
    glGenVertexArrays(1, &m_billboardVao);
    glGenBuffers(1, &m_billboardVbo);
    // The VAO records the layout together with the buffer bound at this moment. DrawBillboards may
    // later give that buffer new storage, but its name stays the same, so the layout set here
    // remains valid.
    glBindVertexArray(m_billboardVao);
    glBindBuffer(GL_ARRAY_BUFFER, m_billboardVbo);
    const GLsizei stride = kBillboardFloats * sizeof(float);
    glEnableVertexAttribArray(shaders::kAttrPosition);
    glVertexAttribPointer(shaders::kAttrPosition, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(shaders::kAttrUv);
    glVertexAttribPointer(shaders::kAttrUv, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(shaders::kAttrColor);
    glVertexAttribPointer(shaders::kAttrColor, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(5 * sizeof(float)));
    glBindVertexArray(0);

    // The shadow sampler always has a depth texture behind it, even while shadows are off.
    EnsureShadowMap(1);
    m_ready = true;
    return true;
}

void GlRenderer::BeginFrame(int width, int height) {
    // At least 1 by 1, so viewport sizes and the ReadPixels buffer are never empty once a frame
    // has begun.
    m_width = std::max(1, width);
    m_height = std::max(1, height);
    ReleaseFreed();
}

// Meshes and textures share one queue, so each id is looked up among the meshes first and then the
// textures. An id in neither map has nothing on the GPU and is ignored. Runs from BeginFrame,
// before any draw of the frame looks up an entry.
void GlRenderer::ReleaseFreed() {
    for (std::uint64_t id : GpuReleaseQueue::TakeReleased()) {
        if (auto it = m_meshes.find(id); it != m_meshes.end()) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            m_meshes.erase(it);
        } else if (auto jt = m_textures.find(id); jt != m_textures.end()) {
            glDeleteTextures(1, &jt->second.name);
            m_textures.erase(jt);
        }
    }
}

// Returns the GPU copy of a mesh, rebuilding it only when the version differs. The pointer leads
// into m_meshes, so do not keep it beyond the next ReleaseFreed, which may erase the entry. An
// upload also leaves no VAO bound, which is why callers bind theirs after this call.
GlRenderer::GpuMesh* GlRenderer::Upload(const Mesh& mesh) {
    mesh.Realize();
    auto [it, fresh] = m_meshes.try_emplace(mesh.id());
    GpuMesh& g = it->second;
    if (!fresh && g.version == mesh.version()) return &g;
    if (!mesh.IsValid()) {
        // Drawn as nothing rather than reading past an array; logged once per version.
        if (g.version != mesh.version())
            Debug::LogError("Renderer: mesh '{}' has indices or arrays that do not match its vertices", mesh.name);
        g.version = mesh.version();
        // Zero counts for each submesh make DrawShadowMap and DrawSurfaces skip them, so no index
        // of a broken mesh reaches GL.
        g.offsets.assign(static_cast<std::size_t>(mesh.subMeshCount()), 0);
        g.counts.assign(static_cast<std::size_t>(mesh.subMeshCount()), 0);
        return &g;
    }
    if (fresh) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
    }
    // Absent optional arrays get defaults: normals point up, uv is zero and the colour is white.
    // Arrays that are present are indexed by vertex, which relies on the IsValid check above.
    std::vector<MeshVertex> verts(mesh.vertices.size());
    for (std::size_t i = 0; i < verts.size(); ++i) {
        MeshVertex& v = verts[i];
        const Vector3& p = mesh.vertices[i];
        const Vector3 n = mesh.normals.empty() ? Vector3::up() : mesh.normals[i];
        const Vector2 t = mesh.uv.empty() ? Vector2::zero() : mesh.uv[i];
        const Color c = mesh.colors.empty() ? Color::white() : mesh.colors[i];
        v = {{p.x, p.y, p.z}, {n.x, n.y, n.z}, {t.x, t.y}, {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}};
    }
    std::vector<std::uint32_t> indices;
    g.offsets.clear();
    g.counts.clear();
    // All submeshes share one index buffer. Offsets count indices, not bytes: submeshes of 36 and
    // 12 indices get offsets 0 and 36, and the draw calls multiply by four, so the second one
    // starts at byte 144.
    for (int s = 0; s < mesh.subMeshCount(); ++s) {
        const auto& tris = mesh.GetTriangles(s);
        g.offsets.push_back(static_cast<std::uint32_t>(indices.size()));
        g.counts.push_back(static_cast<std::uint32_t>(tris.size()));
        indices.insert(indices.end(), tris.begin(), tris.end());
    }
    // The VAO has to be bound first, as it records the index buffer binding and the attribute
    // layout that follow. Each glVertexAttribPointer also captures the buffer then bound to
    // GL_ARRAY_BUFFER.
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(MeshVertex)), verts.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    const GLsizei stride = sizeof(MeshVertex);
    glEnableVertexAttribArray(shaders::kAttrPosition);
    glVertexAttribPointer(shaders::kAttrPosition, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(shaders::kAttrNormal);
    glVertexAttribPointer(shaders::kAttrNormal, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(shaders::kAttrUv);
    glVertexAttribPointer(shaders::kAttrUv, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
    glEnableVertexAttribArray(shaders::kAttrColor);
    // GL_TRUE normalises the bytes, so 255 reaches the shader as 1.0.
    glVertexAttribPointer(shaders::kAttrColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(MeshVertex, color)));
    // Unbound so that a later index buffer binding elsewhere cannot change this mesh's VAO.
    glBindVertexArray(0);
    g.version = mesh.version();
    return &g;
}

// Returns the GL name of a texture, uploading it when it is new or its version has changed. An
// upload binds to whichever texture unit is active, so callers must have selected the right one.
// Filter and wrap modes are applied only during an upload.
unsigned GlRenderer::Upload(const Texture& texture) {
    auto [it, fresh] = m_textures.try_emplace(texture.id());
    GpuTexture& g = it->second;
    if (!fresh && g.version == texture.version()) return g.name;
    if (fresh) glGenTextures(1, &g.name);
    glBindTexture(GL_TEXTURE_2D, g.name);
    // The rows have no padding between them. Under an alignment of 8, for instance, a texture 3
    // pixels wide would have its 12-byte rows read 16 bytes apart.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture.width(), texture.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 texture.pixels().data());
    // Only Trilinear gets mipmaps. They are generated after the base level is filled, since they
    // are computed from it; the other modes use the same filter for shrinking as for enlarging.
    const bool mips = texture.filterMode == Texture::FilterMode::Trilinear;
    if (mips) glGenerateMipmap(GL_TEXTURE_2D);
    const GLint mag = texture.filterMode == Texture::FilterMode::Point ? GL_NEAREST : GL_LINEAR;
    const GLint min = mips ? GL_LINEAR_MIPMAP_LINEAR : mag;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
    const GLint wrap = texture.wrapMode == Texture::WrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    g.version = texture.version();
    return g.name;
}

// 0, GL's name for no texture, until Initialize has succeeded.
std::uintptr_t GlRenderer::TextureHandle(const Texture& texture) { return m_ready ? Upload(texture) : 0; }

// Makes the shadow map size by size texels, or returns at once if it already is. A new size gives
// the same texture name new storage, and the default framebuffer is left bound afterwards.
void GlRenderer::EnsureShadowMap(int size) {
    if (size == m_shadowSize && m_shadowTexture != 0) return;
    if (m_shadowTexture == 0) glGenTextures(1, &m_shadowTexture);
    if (m_shadowFbo == 0) glGenFramebuffers(1, &m_shadowFbo);
    glBindTexture(GL_TEXTURE_2D, m_shadowTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Sampling compares instead of returning a depth: the result is 1 where the reference depth is
    // less than or equal to the stored one, meaning lit. With linear filtering GL may blend
    // neighbouring results, which softens the edges.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, m_shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m_shadowTexture, 0);
    // There is no colour attachment, so colour writing and reading are turned off for this
    // framebuffer; otherwise it could count as incomplete.
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Debug::LogWarning("Renderer: the shadow map framebuffer is incomplete; shadows may be missing");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Stored even when the framebuffer is incomplete, so the warning appears once per size change
    // and not in every frame.
    m_shadowSize = size;
}

// An orthographic box around the part of the view within the shadow distance, seen from the
// light: the eight corners of that slice of the view, in light space, bound the box; it reaches
// further toward the light so that casters between the sun and the slice still throw shadows.
Matrix4x4 GlRenderer::ShadowViewProjection(const RenderFrame& frame) {
    const LightItem& light = frame.lights.front();
    // Only the light's direction matters, so its view sits at the world origin and the box below
    // does the positioning. For a nearly vertical light the up vector changes to forward, because
    // an up vector parallel to the view direction defines no rotation.
    const Matrix4x4 lightView = ViewMatrixFromPose(
        Vector3::zero(),
        Quaternion::LookRotation(light.direction,
                                 Mathf::Abs(light.direction.y) > 0.99f ? Vector3::forward() : Vector3::up()));
    // Despite its name this goes from normalised device coordinates to world space, as it inverts
    // projection and view together.
    const Matrix4x4 camToWorld = (frame.projection * frame.view).inverse();
    const float farDist = Mathf::Min(frame.farClip, frame.settings.shadowDistance);
    // The slice's far plane in normalised device depth.
    const Vector4 farClipPoint = frame.projection * Vector4(0.0f, 0.0f, -farDist, 1.0f);
    // When the shadow distance lies beyond the far clip plane, farDist is that plane and this
    // comes out as 1.
    const float farNdc = farClipPoint.z / farClipPoint.w;
    Vector3 lo{Mathf::Infinity, Mathf::Infinity, Mathf::Infinity};
    Vector3 hi = -lo;
    for (int i = 0; i < 8; ++i) {
        // The three bits of i choose the sides: i = 5 is x = 1, y = -1 and z = farNdc.
        const float x = (i & 1) ? 1.0f : -1.0f, y = (i & 2) ? 1.0f : -1.0f, z = (i & 4) ? farNdc : -1.0f;
        const Vector3 world = camToWorld.MultiplyPoint({x, y, z});
        const Vector3 ls = lightView.MultiplyPoint3x4(world);
        lo = Vector3::Min(lo, ls);
        hi = Vector3::Max(hi, ls);
    }
    // Snap the box to whole texels so shadow edges do not crawl as the camera moves.
    const float texel = Mathf::Max(hi.x - lo.x, hi.y - lo.y) / static_cast<float>(std::max(1, m_shadowSize));
    if (texel > 0.0f) {
        lo.x = Mathf::Floor(lo.x / texel) * texel;
        lo.y = Mathf::Floor(lo.y / texel) * texel;
        hi.x = Mathf::Ceil(hi.x / texel) * texel;
        hi.y = Mathf::Ceil(hi.y / texel) * texel;
    }
    constexpr float kTowardLight = 80.0f;  // m of casters in front of the slice
    // View space looks down -z: the nearest point has the largest z.
    const float nearZ = -hi.z - kTowardLight, farZ = -lo.z + 1.0f;
    // Light-space z from -60 to -10 gives nearZ = 10 - 80 = -70, farZ = 61 and a range of 131 m.
    // DrawSurfaces divides its bias by this range, so it has to be set before the surfaces are
    // drawn. The lower limit avoids a division by zero.
    m_shadowDepthRange = Mathf::Max(1e-3f, farZ - nearZ);
    const Matrix4x4 proj = Matrix4x4::Ortho(lo.x, hi.x, lo.y, hi.y, nearZ, farZ);
    return proj * lightView;
}

// Fills the shadow map with the depth of each caster as seen from the light. Draw has already
// sized the map and chosen clockwise front faces, which the culling here depends on.
void GlRenderer::DrawShadowMap(const RenderFrame& frame, const Matrix4x4& lightViewProjection, RenderStats& stats) {
    glBindFramebuffer(GL_FRAMEBUFFER, m_shadowFbo);
    glViewport(0, 0, m_shadowSize, m_shadowSize);
    // glClear leaves depth untouched while depth writes are masked, so the mask must be on first.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    // Front faces culled: the depth stored is the far side of each caster, which removes most acne.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
    glUseProgram(m_shadowShader.program());
    const int mvpLoc = m_shadowShader.Uniform("uLightModelViewProjection");
    for (const DrawItem& item : frame.shadowCasters) {
        GpuMesh* g = Upload(*item.mesh);
        const auto s = static_cast<std::size_t>(item.subMesh);
        // A negative submesh index turns into a huge unsigned value and is skipped here like any
        // other that is out of range.
        if (s >= g->counts.size() || g->counts[s] == 0) continue;
        // A sheet facing the light shows it only front faces, which are culled here, so without
        // this it would cast no shadow.
        if (item.material != nullptr && item.material->doubleSided) glDisable(GL_CULL_FACE);
        SetMatrix(mvpLoc, lightViewProjection * item.model);
        glBindVertexArray(g->vao);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(g->counts[s]), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<std::uintptr_t>(g->offsets[s]) * sizeof(std::uint32_t)));
        if (item.material != nullptr && item.material->doubleSided) glEnable(GL_CULL_FACE);
        ++stats.drawCalls;
        ++stats.shadowDrawCalls;
        stats.triangles += g->counts[s] / 3;
    }
    // Restores back-face culling, colour writes and the default framebuffer; with colour still
    // masked, the camera's picture would stay blank.
    glCullFace(GL_BACK);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Serves both opaque and transparent items, in the order given. Blending and depth writes are the
// caller's to set; this method handles only the program, its uniforms and culling. The values up
// to the light arrays are set once per call, those in the loop per material or item.
void GlRenderer::DrawSurfaces(const RenderFrame& frame, const std::vector<DrawItem>& items, bool shadowed,
                              const Matrix4x4& lightViewProjection, RenderStats& stats) {
    if (items.empty()) return;
    GlShader& sh = m_meshShader;
    glUseProgram(sh.program());
    SetMatrix(sh.Uniform("uViewProjection"), frame.projection * frame.view);
    SetMatrix(sh.Uniform("uLightViewProjection"), lightViewProjection);
    glUniform1i(sh.Uniform("uMainTex"), 0);
    glUniform1i(sh.Uniform("uShadowMap"), 1);
    const RenderSettings& rs = frame.settings;
    SetColor3(sh.Uniform("uAmbientSky"), rs.ambientSkyColor, rs.ambientIntensity);
    SetColor3(sh.Uniform("uAmbientGround"), rs.ambientGroundColor, rs.ambientIntensity);
    glUniform3f(sh.Uniform("uCameraPos"), frame.cameraPosition.x, frame.cameraPosition.y, frame.cameraPosition.z);
    glUniform4f(sh.Uniform("uFogColor"), rs.fogColor.r, rs.fogColor.g, rs.fogColor.b, rs.fog ? 1.0f : 0.0f);
    glUniform4f(sh.Uniform("uFogParams"), rs.fogMode == RenderSettings::FogMode::Linear ? 0.0f : 1.0f,
                rs.fogStartDistance, rs.fogEndDistance, rs.fogDensity);
    glUniform1f(sh.Uniform("uShadowStrength"), Mathf::Clamp01(rs.shadowStrength));
    // Bias of 3 cm plus up to 12 cm on surfaces turned away from the light, in map depth units.
    glUniform2f(sh.Uniform("uShadowBias"), 0.03f / m_shadowDepthRange, 0.12f / m_shadowDepthRange);
    glUniform2f(sh.Uniform("uShadowTexel"), 1.0f / static_cast<float>(m_shadowSize),
                1.0f / static_cast<float>(m_shadowSize));
    // Lights past kMaxLights are dropped. The first one is also the light that
    // ShadowViewProjection uses, so the order of frame.lights matters.
    const int lightCount = std::min<int>(static_cast<int>(frame.lights.size()), shaders::kMaxLights);
    float dirs[shaders::kMaxLights * 3] = {}, cols[shaders::kMaxLights * 3] = {};
    for (int i = 0; i < lightCount; ++i) {
        const LightItem& l = frame.lights[static_cast<std::size_t>(i)];
        dirs[i * 3] = l.direction.x;
        dirs[i * 3 + 1] = l.direction.y;
        dirs[i * 3 + 2] = l.direction.z;
        cols[i * 3] = l.color.r;
        cols[i * 3 + 1] = l.color.g;
        cols[i * 3 + 2] = l.color.b;
    }
    glUniform1i(sh.Uniform("uLightCount"), lightCount);
    glUniform3fv(sh.Uniform("uLightDir[0]"), shaders::kMaxLights, dirs);
    glUniform3fv(sh.Uniform("uLightColor[0]"), shaders::kMaxLights, cols);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, m_shadowTexture);
    // Unit 0 stays active because the material's texture, and any upload it triggers, binds to the
    // active unit; on unit 1 it would replace the shadow map.
    glActiveTexture(GL_TEXTURE0);

    const int modelLoc = sh.Uniform("uModel"), normalLoc = sh.Uniform("uNormalMatrix");
    const int colorLoc = sh.Uniform("uColor"), shadingLoc = sh.Uniform("uShading");
    const int emissionLoc = sh.Uniform("uEmission"), specLoc = sh.Uniform("uSpecular");
    const int uvLoc = sh.Uniform("uUvScaleOffset"), shadowedLoc = sh.Uniform("uShadowed");
    // Tracks what is already set so that runs of items with the same material skip the uniform
    // calls. The null and -1 starting values force the first item to set everything, and culling
    // starts true to match the glEnable below.
    const Material* current = nullptr;
    int currentShadowed = -1;
    bool culling = true;
    glEnable(GL_CULL_FACE);
    for (const DrawItem& item : items) {
        GpuMesh* g = Upload(*item.mesh);
        const auto s = static_cast<std::size_t>(item.subMesh);
        if (s >= g->counts.size() || g->counts[s] == 0) continue;
        const Material* mat = item.material;
        if (mat != current) {
            current = mat;
            glUniform4f(colorLoc, mat->color.r, mat->color.g, mat->color.b, mat->color.a);
            glUniform1i(shadingLoc, static_cast<int>(mat->shading));
            glUniform1f(emissionLoc, mat->emission);
            glUniform1f(specLoc, mat->specular);
            glUniform4f(uvLoc, mat->mainTextureScale.x, mat->mainTextureScale.y, mat->mainTextureOffset.x,
                        mat->mainTextureOffset.y);
            glBindTexture(GL_TEXTURE_2D, mat->mainTexture ? Upload(*mat->mainTexture) : m_white);
            // Equality means a change is needed: a double-sided material while culling is on, or a
            // single-sided one while it is off.
            if (mat->doubleSided == culling) {
                culling = !mat->doubleSided;
                if (culling)
                    glEnable(GL_CULL_FACE);
                else
                    glDisable(GL_CULL_FACE);
            }
        }
        const int itemShadowed = shadowed && item.receiveShadows ? 1 : 0;
        if (itemShadowed != currentShadowed) {
            currentShadowed = itemShadowed;
            glUniform1i(shadowedLoc, itemShadowed);
        }
        SetMatrix(modelLoc, item.model);
        float nm[9];
        NormalMatrix(item.model, nm);
        // Sent for each item, since it depends on the model matrix.
        glUniformMatrix3fv(normalLoc, 1, GL_FALSE, nm);
        glBindVertexArray(g->vao);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(g->counts[s]), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<std::uintptr_t>(g->offsets[s]) * sizeof(std::uint32_t)));
        ++stats.drawCalls;
        stats.triangles += g->counts[s] / 3;
    }
    // The last material may have been double-sided, so culling is switched on again for whatever
    // follows.
    glEnable(GL_CULL_FACE);
}

// Fills the pixels that no opaque surface has covered, which is why Draw calls it after them. The
// inverse matrix lets the shader turn screen positions back into world directions.
void GlRenderer::DrawSky(const RenderFrame& frame, RenderStats& stats) {
    GlShader& sh = m_skyShader;
    glUseProgram(sh.program());
    SetMatrix(sh.Uniform("uInverseViewProjection"), (frame.projection * frame.view).inverse());
    glUniform3f(sh.Uniform("uCameraPos"), frame.cameraPosition.x, frame.cameraPosition.y, frame.cameraPosition.z);
    const RenderSettings& rs = frame.settings;
    SetColor3(sh.Uniform("uTop"), rs.skyTopColor);
    SetColor3(sh.Uniform("uHorizon"), rs.skyHorizonColor);
    SetColor3(sh.Uniform("uGround"), rs.skyGroundColor);
    // Without a light the sun is black and points straight up. Otherwise it lies opposite to the
    // direction in which the first light travels.
    Vector3 sun = Vector3::up();
    Color sunColor = Color::black();
    if (!frame.lights.empty()) {
        sun = -frame.lights.front().direction;
        sunColor = frame.lights.front().color;
    }
    glUniform3f(sh.Uniform("uSunDir"), sun.x, sun.y, sun.z);
    SetColor3(sh.Uniform("uSunColor"), sunColor);
    glUniform1f(sh.Uniform("uSunGlow"), rs.sunGlow);
    // GL_LESS would reject a fragment at exactly the cleared depth of 1, whereas GL_LEQUAL accepts
    // it. Depth writes are off so the sky leaves the depth buffer as it was.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    // No vertex attributes are read, but a core profile still requires a bound VAO for drawing.
    glBindVertexArray(m_emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    ++stats.drawCalls;
    ++stats.triangles;
}

// Turns each item into a camera-facing quad built on the CPU and draws all of them in one call, in
// the order given. The vertices are already in world space, so no model matrix is needed.
void GlRenderer::DrawBillboards(const RenderFrame& frame, const std::vector<BillboardItem>& items, bool additive,
                                RenderStats& stats) {
    if (items.empty()) return;
    // Camera right and up in world space are the first two rows of the view's rotation.
    const Vector3 right{frame.view(0, 0), frame.view(0, 1), frame.view(0, 2)};
    const Vector3 up{frame.view(1, 0), frame.view(1, 1), frame.view(1, 2)};
    std::vector<float>& v = m_billboardScratch;
    v.clear();
    v.reserve(items.size() * 6 * kBillboardFloats);
    for (const BillboardItem& b : items) {
        const float h = b.size * 0.5f;
        const float c = Mathf::Cos(b.rotation * Mathf::Deg2Rad), s = Mathf::Sin(b.rotation * Mathf::Deg2Rad);
        // Rotates the camera axes by the item's angle and scales them to half its size. At 90
        // degrees r points along up and u along minus right, a quarter turn.
        const Vector3 r = (right * c + up * s) * h, u = (up * c - right * s) * h;
        const Vector3 corners[4] = {b.position - r - u, b.position - r + u, b.position + r + u, b.position + r - u};
        const float uvs[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        // Two triangles share the diagonal from corner 0 to corner 2, giving 6 vertices or 54
        // floats per item.
        const int order[6] = {0, 1, 2, 0, 2, 3};
        for (int k : order) {
            const Vector3& p = corners[k];
            v.insert(v.end(), {p.x, p.y, p.z, uvs[k][0], uvs[k][1], b.color.r, b.color.g, b.color.b, b.color.a});
        }
    }
    const std::size_t vertexCount = items.size() * 6;
    glBindVertexArray(m_billboardVao);
    glBindBuffer(GL_ARRAY_BUFFER, m_billboardVbo);
    // Capacity counts vertices and at least doubles: with room for 600, a need for 606 allocates
    // 1200. This keeps a slowly growing number of particles from reallocating in each frame.
    if (vertexCount > m_billboardCapacity) {
        m_billboardCapacity = std::max<std::size_t>(vertexCount, m_billboardCapacity * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_billboardCapacity * kBillboardFloats * sizeof(float)),
                     nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data());
    glUseProgram(m_billboardShader.program());
    SetMatrix(m_billboardShader.Uniform("uViewProjection"), frame.projection * frame.view);
    glUniform1f(m_billboardShader.Uniform("uFalloff"), additive ? 2.2f : 1.3f);
    glEnable(GL_BLEND);
    // Additive blending only brightens what is behind, so its items need no sorting; the other
    // mode depends on their order.
    if (additive)
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    else
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Quads are tested against the scene's depth but do not write it, so the transparent corners
    // of one cannot hide another.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertexCount));
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    ++stats.drawCalls;
    stats.triangles += static_cast<std::int64_t>(items.size() * 2);
}

// Draws one camera's view. Shadows need the setting on, at least one light, and a first light that
// casts them; otherwise the identity matrix is passed and no item is marked as shadowed.
void GlRenderer::Draw(const RenderFrame& frame, RenderStats& stats) {
    if (!m_ready) return;
    const RenderSettings& rs = frame.settings;
    glFrontFace(GL_CW);  // our meshes are wound clockwise seen from the front
    const bool shadows = rs.shadows && !frame.lights.empty() && frame.lights.front().shadows;
    Matrix4x4 lightViewProjection = Matrix4x4::identity();
    if (shadows) {
        // A requested resolution of 100 becomes 256, and 8192 becomes 4096. This must come before
        // ShadowViewProjection, which divides by the map size.
        EnsureShadowMap(std::clamp(rs.shadowResolution, 256, 4096));
        lightViewProjection = ShadowViewProjection(frame);
        DrawShadowMap(frame, lightViewProjection, stats);
    }

    // The viewport holds fractions of the target with the origin at the bottom left, as in GL, so
    // y needs no flip. A width of 0.5 on 1280 pixels gives 640, and a size never falls below one
    // pixel.
    const int vx = static_cast<int>(frame.viewport.x * static_cast<float>(m_width));
    const int vy = static_cast<int>(frame.viewport.y * static_cast<float>(m_height));
    const int vw = std::max(1, static_cast<int>(frame.viewport.width * static_cast<float>(m_width)));
    const int vh = std::max(1, static_cast<int>(frame.viewport.height * static_cast<float>(m_height)));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(vx, vy, vw, vh);
    // glClear ignores the viewport but obeys the scissor box, so this keeps a camera with a
    // smaller rect from wiping the others' picture.
    glEnable(GL_SCISSOR_TEST);
    glScissor(vx, vy, vw, vh);
    GLbitfield clear = 0;
    if (frame.clearColor) {
        const Color c = frame.clearToSky ? rs.skyHorizonColor : frame.clearWith;
        glClearColor(c.r, c.g, c.b, 1.0f);
        clear |= GL_COLOR_BUFFER_BIT;
    }
    if (frame.clearDepth) clear |= GL_DEPTH_BUFFER_BIT;
    glDepthMask(GL_TRUE);
    if (clear != 0) glClear(clear);
    glDisable(GL_SCISSOR_TEST);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
    glCullFace(GL_BACK);

    // Opaque surfaces come first: their depth then hides the sky, transparent surfaces and
    // billboards behind them.
    DrawSurfaces(frame, frame.opaque, shadows, lightViewProjection, stats);
    if (frame.clearToSky) DrawSky(frame, stats);
    if (!frame.transparent.empty()) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // Without depth writes, a transparent surface cannot block another one drawn later behind
        // it. Depth testing stays on, so opaque surfaces still cover both.
        glDepthMask(GL_FALSE);
        DrawSurfaces(frame, frame.transparent, shadows, lightViewProjection, stats);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    DrawBillboards(frame, frame.particles, false, stats);
    DrawBillboards(frame, frame.glows, true, stats);

    glBindVertexArray(0);
    glUseProgram(0);
    glFrontFace(GL_CCW);  // leave the GL default for whoever draws next (the UI)
}

void GlRenderer::Clear(const Color& color) {
    if (!m_ready) return;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, m_width, m_height);
    // Scissoring would limit the clear to part of the target, and masked depth writes would leave
    // old depth behind.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(color.r, color.g, color.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Copies the default framebuffer as RGBA bytes, starting with the bottom row as GL delivers it. A
// 1280 by 720 target needs 3,686,400 bytes. Returns false before Initialize has succeeded or when
// GL reports an error.
bool GlRenderer::ReadPixels(int& width, int& height, std::vector<std::uint8_t>& rgba) {
    if (!m_ready || m_width <= 0 || m_height <= 0) return false;
    width = m_width;
    height = m_height;
    rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    // Discards errors left by earlier calls, one per glGetError, so that the check at the end
    // concerns only this read.
    while (glGetError() != GL_NO_ERROR) {
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // The window has no alpha worth keeping: make the picture opaque.
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return glGetError() == GL_NO_ERROR;
}

}  // namespace engine
