#pragma once
// ParticleEmitter: a small CPU particle system for dust, smoke and sparks. Particles are born at
// random points of a box around the object (in the object's rotation), live in world space,
// drift with their start velocity plus a constant acceleration (wind, gravity), grow from
// startSize to endSize, fade in and out, and are drawn as soft camera-facing puffs. It runs
// headless the same way (Update simulates; only drawing needs a GPU) and is deterministic for a
// given seed.

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

#include <cstdint>
#include <vector>

namespace engine {

class ParticleEmitter final : public Component {
public:
    /// Fields by name for scene files and scripted play (see engine/core/FieldTable.h).
    const FieldTable& Fields() const override;
    const OperationTable& Operations() const override;
    struct Particle {
        Vector3 position;    ///< World (m)
        Vector3 velocity;    ///< World (m/s)
        float age = 0;       ///< Seconds lived
        float lifetime = 1;  ///< Seconds it lives in all
        float rotation = 0;  ///< Spin of the puff (degrees)
        float spin = 0;      ///< Degrees per second
    };

    float emissionRate = 20.0f;                   ///< New particles per second while playing, 0..10000
    int maxParticles = 400;                       ///< Live particles at most; births beyond are skipped
    float lifetime = 4.0f;                        ///< Seconds a particle lives, > 0
    float lifetimeVariation = 0.3f;               ///< ± fraction of lifetime, 0..1
    Vector3 boxSize{10.0f, 1.0f, 10.0f};          ///< Birth volume around the object (m, local axes)
    Vector3 startVelocity{0.0f, 0.2f, 0.0f};      ///< World velocity at birth (m/s)
    Vector3 velocityVariation{0.3f, 0.1f, 0.3f};  ///< ± per axis (m/s)
    Vector3 acceleration{0.0f, 0.0f, 0.0f};       ///< Constant world acceleration: wind, gravity (m/s²)
    float drag = 0.0f;                            ///< Velocity lost per second, fraction 0..1
    float startSize = 0.4f;                       ///< Puff diameter at birth (m)
    float endSize = 1.5f;                         ///< Puff diameter at death (m)
    Color startColor{1, 1, 1, 1};                 ///< Colour at birth (alpha = opacity)
    Color endColor{1, 1, 1, 0};                   ///< Colour at death
    float fadeIn = 0.15f;                         ///< Fraction of the life spent fading in, 0..1
    bool playOnAwake = true;
    bool prewarm = false;    ///< Start as if it had been playing for one lifetime
    std::uint32_t seed = 1;  ///< Random sequence of births (same seed, same dust)

    void Play();
    /// Stops new births; the living particles finish their lives.
    void Stop();
    void Clear();
    bool isPlaying() const { return m_playing; }
    /// Births n particles at once (up to maxParticles).
    void Emit(int n);
    /// Advances the system by dt seconds (Update calls it with the frame's deltaTime).
    void Simulate(float dt);

    const std::vector<Particle>& particles() const { return m_particles; }
    int particleCount() const { return static_cast<int>(m_particles.size()); }
    /// Size and colour of a particle for its age.
    float SizeOf(const Particle& p) const;
    Color ColorOf(const Particle& p) const;

    void Awake() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;
    ~ParticleEmitter() override;

private:
    float Random01();
    float RandomSigned() { return Random01() * 2.0f - 1.0f; }
    void Spawn();

    std::vector<Particle> m_particles;
    float m_emitDebt = 0.0f;  ///< Births owed from fractional emission
    std::uint32_t m_state = 0;
    bool m_seeded = false;
    bool m_playing = false;
};

}  // namespace engine
