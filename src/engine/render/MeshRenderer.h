#pragma once
// MeshRenderer: draws a mesh at its object's pose, sub-mesh i with material slot i. Slots beyond
// the mesh's sub-meshes are ignored; sub-meshes without a material are drawn in a plain grey
// (visible, so a missing material in the content is noticed).
//
// Materials, as in other engines: sharedMaterials() are the Material objects as given (shared
// with whoever else uses them); materials() first gives this renderer its own copy of each
// shared slot, so that changes through it touch this renderer only. SetMaterials replaces the
// whole list (read, change, write back).

#include "engine/core/Component.h"
#include "engine/render/Bounds.h"

#include <memory>
#include <vector>

namespace engine {

class Material;
class Mesh;

class MeshRenderer final : public Component {
public:
    /// Fields by name for scene files and scripted play (see engine/core/FieldTable.h).
    const FieldTable& Fields() const override;
    MeshRenderer() = default;
    explicit MeshRenderer(std::shared_ptr<Mesh> mesh_, std::shared_ptr<Material> material = nullptr);

    std::shared_ptr<Mesh> mesh;
    bool castShadows = true;     ///< Drawn into the shadow map
    bool receiveShadows = true;  ///< Darkened where the shadow map says so

    /// The material list with this renderer's own copy in every slot (made on first use).
    const std::vector<std::shared_ptr<Material>>& materials();
    /// The material list as set.
    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return m_materials; }
    void SetMaterials(std::vector<std::shared_ptr<Material>> materials);
    /// Slot 0 (own copy, like materials()); null when the list is empty.
    std::shared_ptr<Material> material();
    std::shared_ptr<Material> sharedMaterial() const { return m_materials.empty() ? nullptr : m_materials[0]; }
    /// Sets slot 0 (the list grows to one slot when empty).
    void SetMaterial(std::shared_ptr<Material> material);
    void SetSharedMaterial(std::shared_ptr<Material> material) { SetMaterial(std::move(material)); }

    /// The mesh's bounds in world space (a zero box at the object's position without a mesh).
    Bounds bounds() const;
    /// True when a camera drew it last frame.
    bool isVisible() const { return m_visible; }
    void SetVisible(bool visible) { m_visible = visible; }

    void OnEnable() override;
    void OnDisable() override;
    ~MeshRenderer() override;

private:
    std::vector<std::shared_ptr<Material>> m_materials;
    std::vector<bool> m_owned;  ///< Slot i already holds this renderer's own copy
    bool m_visible = false;
};

}  // namespace engine
