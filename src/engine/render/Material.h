#pragma once
// Material: how a surface looks. A colour multiplied with the main texture (and the mesh's vertex
// colours), and one of three shading models:
//   Lit     – ambient sky light plus the directional lights, with shadows and fog;
//   Unlit   – the colour as it is (fog still applies);
//   SelfLit – lit, plus the colour glowing on its own by `emission` (the look of a lamp or a
//             debug cone that stays visible in the dark; shader name "Self-Illumin/Diffuse").
// Materials are shared by reference: renderers hold std::shared_ptr<Material>, so a change to one
// shows on every renderer that uses it; Clone() makes an independent copy.

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"

#include <memory>
#include <string>

namespace engine {

class Texture;

class Material {
public:
    enum class Shading { Lit, Unlit, SelfLit };

    Material() = default;
    explicit Material(Shading shading_, const Color& color_ = Color::white()) : color(color_), shading(shading_) {}

    /// A material for a shader name of the kind content and game code write: names containing
    /// "Self-Illumin" give SelfLit, names starting "Unlit" give Unlit, anything else Lit.
    static std::shared_ptr<Material> FromShaderName(const std::string& shaderName);
    static Shading ShadingForShaderName(const std::string& shaderName);

    std::shared_ptr<Material> Clone() const { return std::make_shared<Material>(*this); }

    std::string name;
    Color color = Color::white();           ///< Multiplied with the texture; alpha < 1 only shows with `transparent`
    std::shared_ptr<Texture> mainTexture;   ///< Null: plain colour
    Vector2 mainTextureScale{1.0f, 1.0f};   ///< Texture repeats per uv unit
    Vector2 mainTextureOffset{0.0f, 0.0f};  ///< Texture shift in uv units
    Shading shading = Shading::Lit;
    float emission = 1.0f;     ///< SelfLit glow strength, 0..4 (× colour × texture)
    float specular = 0.0f;     ///< Highlight strength of the main light, 0..1 (Lit, SelfLit)
    bool transparent = false;  ///< Alpha blended, drawn after opaque surfaces, far to near
    bool doubleSided = false;  ///< Draw back faces too (thin sheets, leaves)
};

}  // namespace engine
