/*
 * GLSL text for four vertex and fragment pairs, compiled elsewhere: meshes, the shadow map, the
 * sky and billboards. The shadow pair lays down depth as seen from the light; the mesh pair
 * carries each surface point into that same light space and compares it with the stored depth
 * while lighting. The sky pair rebuilds a view ray for each pixel, and the billboard pair fades
 * quads towards their rims. Uniforms and attributes are bound by name or number, so renaming or
 * renumbering one here must be matched by the code that sets it.
 */
#pragma once
// GLSL of the renderer, in the subset that both GLSL 3.30 core and GLSL ES 3.00 compile (GlShader
// prepends the #version line): explicit attribute locations, in/out, texture(), one declared
// fragment output, precision statements (ignored by desktop GL). All lighting is done in world
// space (x right, y up, z forward); only the view matrix knows OpenGL's flipped z.

namespace engine::shaders {

// Attribute locations shared by the mesh and billboard vertex layouts.
inline constexpr int kAttrPosition = 0;
// Must equal the location written out in kMeshVertex: the GLSL doesn't read these constants.
// Billboards declare no input here.
inline constexpr int kAttrNormal = 1;
inline constexpr int kAttrUv = 2;
// Multiplied into the albedo, so a mesh without colours needs white here; GL's default for a
// disabled attribute, (0, 0, 0, 1), would turn it black.
inline constexpr int kAttrColor = 3;
// kMeshFragment repeats this 4 in two array sizes and its loop bound; change them together.
inline constexpr int kMaxLights = 4;

// The normal is left unnormalised because interpolation would shorten it again. UVs are scaled
// before the offset: 0.5 with scale 2 and offset 0.25 gives 1.25.
inline constexpr const char* kMeshVertex = R"(
precision highp float;
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
uniform vec4 uUvScaleOffset;
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec4 vShadowPos;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorldPos = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vUv = aUv * uUvScaleOffset.xy + uUvScaleOffset.zw;
    vColor = aColor;
    vShadowPos = uLightViewProjection * world;
    gl_Position = uViewProjection * world;
}
)";

// Light 0 is the sole light tested for shadow, so the caster must come first. Points outside the
// shadow map count as lit. With strength 0.6 and a shadow factor of 0.5, light 0 keeps 0.7 of its
// diffuse light. Unlit surfaces skip lighting but still get fog. Linear fog from 10 to 50 is half
// at distance 30; the 0.001 floor avoids dividing by zero when start equals end.
inline constexpr const char* kMeshFragment = R"(
precision highp float;
precision highp sampler2DShadow;
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec4 vShadowPos;
uniform sampler2D uMainTex;
uniform sampler2DShadow uShadowMap;
uniform vec4 uColor;
uniform int uShading;          // 0 lit, 1 unlit, 2 self-lit
uniform float uEmission;
uniform float uSpecular;
uniform int uLightCount;
uniform vec3 uLightDir[4];     // direction the light travels
uniform vec3 uLightColor[4];   // colour x intensity
uniform int uShadowed;         // light 0 casts shadows onto this surface
uniform float uShadowStrength;
uniform vec2 uShadowTexel;
uniform vec2 uShadowBias;     // depth bias: constant and by slope, in shadow-map depth units
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uCameraPos;
uniform vec4 uFogColor;        // rgb, a = 1 when fog is on
uniform vec4 uFogParams;       // mode (0 linear, 1 exponential), start, end, density
out vec4 fragColor;

float ShadowFactor(vec3 n, vec3 l) {
    vec3 p = vShadowPos.xyz / vShadowPos.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    // Slope-scaled bias keeps lit faces free of acne without detaching shadows from their casters.
    float bias = uShadowBias.x + uShadowBias.y * (1.0 - clamp(dot(n, -l), 0.0, 1.0));
    float z = p.z - bias;
    float s = 0.0;
    s += texture(uShadowMap, vec3(p.xy + vec2(-0.5, -0.5) * uShadowTexel, z));
    s += texture(uShadowMap, vec3(p.xy + vec2( 0.5, -0.5) * uShadowTexel, z));
    s += texture(uShadowMap, vec3(p.xy + vec2(-0.5,  0.5) * uShadowTexel, z));
    s += texture(uShadowMap, vec3(p.xy + vec2( 0.5,  0.5) * uShadowTexel, z));
    return s * 0.25;
}

void main() {
    vec4 albedo = texture(uMainTex, vUv) * uColor * vColor;
    vec3 rgb = albedo.rgb;
    if (uShading != 1) {
        vec3 n = normalize(vNormal);
        if (!gl_FrontFacing) n = -n;
        vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
        vec3 light = ambient;
        vec3 highlight = vec3(0.0);
        vec3 toEye = normalize(uCameraPos - vWorldPos);
        for (int i = 0; i < 4; ++i) {
            if (i >= uLightCount) break;
            vec3 l = uLightDir[i];
            float ndl = max(dot(n, -l), 0.0);
            float visible = 1.0;
            if (i == 0 && uShadowed == 1 && ndl > 0.0)
                visible = mix(1.0 - uShadowStrength, 1.0, ShadowFactor(n, l));
            light += uLightColor[i] * ndl * visible;
            if (uSpecular > 0.0) {
                vec3 h = normalize(toEye - l);
                highlight += uLightColor[i] * pow(max(dot(n, h), 0.0), 48.0) * uSpecular * visible * step(0.0, ndl);
            }
        }
        rgb = rgb * light + highlight;
        if (uShading == 2) rgb += albedo.rgb * uEmission;
    }
    if (uFogColor.a > 0.0) {
        float d = length(vWorldPos - uCameraPos);
        float f = uFogParams.x < 0.5
            ? clamp((d - uFogParams.y) / max(uFogParams.z - uFogParams.y, 0.001), 0.0, 1.0)
            : 1.0 - exp(-uFogParams.w * d * uFogParams.w * d);
        rgb = mix(rgb, uFogColor.rgb, f);
    }
    fragColor = vec4(rgb, albedo.a);
}
)";

// The matrix must equal uLightViewProjection * uModel of the mesh pass, or shadows shift away from
// their casters.
inline constexpr const char* kShadowVertex = R"(
precision highp float;
layout(location = 0) in vec3 aPosition;
uniform mat4 uLightModelViewProjection;
void main() {
    gl_Position = uLightModelViewProjection * vec4(aPosition, 1.0);
}
)";

// The depth written by the rasteriser is what the mesh pass samples; the colour is a constant. No
// texture is read, so transparent texels cast solid shadows.
inline constexpr const char* kShadowFragment = R"(
precision highp float;
out vec4 fragColor;
void main() {
    fragColor = vec4(1.0);
}
)";

// The sky: one triangle over the whole view at the far plane, drawn after the opaque surfaces so
// that only uncovered pixels pay for it.
inline constexpr const char* kSkyVertex = R"(
precision highp float;
out vec2 vNdc;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Unprojects the pixel's far-plane point and subtracts the camera position to get the ray. The
// ground colour is full from dir.y = -0.25 down. uSunDir must be unit length: the powers up to
// 1200 magnify any error.
inline constexpr const char* kSkyFragment = R"(
precision highp float;
in vec2 vNdc;
uniform mat4 uInverseViewProjection;
uniform vec3 uCameraPos;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDir;     // towards the sun
uniform vec3 uSunColor;
uniform float uSunGlow;
out vec4 fragColor;
void main() {
    vec4 far = uInverseViewProjection * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - uCameraPos);
    vec3 rgb = dir.y >= 0.0
        ? mix(uHorizon, uTop, pow(clamp(dir.y, 0.0, 1.0), 0.55))
        : mix(uHorizon, uGround, pow(clamp(-dir.y * 4.0, 0.0, 1.0), 0.6));
    float sun = max(dot(dir, uSunDir), 0.0);
    rgb += uSunColor * uSunGlow * (0.25 * pow(sun, 8.0) + 0.6 * pow(sun, 120.0) + 2.0 * pow(sun, 1200.0));
    fragColor = vec4(rgb, 1.0);
}
)";

// Camera-facing quads, expanded on the CPU: glows (added) and particles (blended).
inline constexpr const char* kBillboardVertex = R"(
precision highp float;
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// Alpha falls from 1 at the centre to 0 at the inscribed circle, so corners vanish. Halfway out,
// falloff 1 gives 0.5 and falloff 3 gives 0.125. Keep uFalloff above 0, as pow(0, 0) is undefined
// in GLSL. The colour isn't premultiplied, so blending must apply source alpha.
inline constexpr const char* kBillboardFragment = R"(
precision highp float;
in vec2 vUv;
in vec4 vColor;
uniform float uFalloff;   // 1 soft puff, larger: tighter glow core
out vec4 fragColor;
void main() {
    float d = length(vUv * 2.0 - 1.0);
    float a = pow(clamp(1.0 - d, 0.0, 1.0), uFalloff);
    fragColor = vec4(vColor.rgb, vColor.a * a);
}
)";

}  // namespace engine::shaders
