/*
 * Holds a renderer's material slots and clones a shared material only when material() or
 * materials() asks for it. m_materials and m_owned run in parallel, so whatever changes one must
 * keep the other in step. The registry holds this renderer from OnEnable until OnDisable or
 * destruction.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderRegistry.h"

namespace engine {

MeshRenderer::MeshRenderer(std::shared_ptr<Mesh> mesh_, std::shared_ptr<Material> material) : mesh(std::move(mesh_)) {
    if (material) SetMaterial(std::move(material));
}

MeshRenderer::~MeshRenderer() { RenderRegistry::Remove(this); }
void MeshRenderer::OnEnable() { RenderRegistry::Add(this); }
void MeshRenderer::OnDisable() { RenderRegistry::Remove(this); }

const std::vector<std::shared_ptr<Material>>& MeshRenderer::materials() {
    for (std::size_t i = 0; i < m_materials.size(); ++i) {
        if (!m_owned[i] && m_materials[i]) m_materials[i] = m_materials[i]->Clone();
        // An empty slot is marked too; SetMaterial on slot 0 clears the mark again.
        m_owned[i] = true;
    }
    return m_materials;
}

void MeshRenderer::SetMaterials(std::vector<std::shared_ptr<Material>> materials) {
    // A slot keeps counting as owned when the same (already copied) material is written back.
    std::vector<bool> owned(materials.size(), false);
    // Compare before the moves below replace the old list. After materials() on two slots, writing
    // back the first copy and a new second material gives {true, false}, so only slot 1 is cloned
    // next time.
    for (std::size_t i = 0; i < materials.size() && i < m_materials.size(); ++i)
        owned[i] = m_owned[i] && materials[i] == m_materials[i];
    m_materials = std::move(materials);
    m_owned = std::move(owned);
}

std::shared_ptr<Material> MeshRenderer::material() {
    if (m_materials.empty()) return nullptr;
    if (!m_owned[0] && m_materials[0]) m_materials[0] = m_materials[0]->Clone();
    m_owned[0] = true;
    return m_materials[0];
}

void MeshRenderer::SetMaterial(std::shared_ptr<Material> material) {
    if (m_materials.empty()) {
        m_materials.push_back(std::move(material));
        m_owned.push_back(false);
        return;
    }
    m_materials[0] = std::move(material);
    m_owned[0] = false;
}

Bounds MeshRenderer::bounds() const {
    const Transform& t = transform();
    if (!mesh) {
        Bounds b;
        b.center = t.position();
        return b;
    }
    // Asking for bounds runs the fill of a deferred mesh.
    return mesh->bounds().Transformed(t.localToWorldMatrix());
}

}  // namespace engine
