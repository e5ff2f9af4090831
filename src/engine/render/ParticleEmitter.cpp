/*
 * Simulates short-lived puffs on the CPU. Update hands the frame time to Simulate, which ages,
 * moves and removes particles, then passes whole births to Emit and on to Spawn. Births share one
 * random stream, so the number and order of draws in Spawn decide what a given seed produces.
 */
#include "engine/render/ParticleEmitter.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/render/RenderRegistry.h"

#include <algorithm>

namespace engine {

ParticleEmitter::~ParticleEmitter() { RenderRegistry::Remove(this); }
void ParticleEmitter::OnEnable() { RenderRegistry::Add(this); }
void ParticleEmitter::OnDisable() { RenderRegistry::Remove(this); }

void ParticleEmitter::Awake() {
    if (!playOnAwake) return;
    Play();
    if (prewarm) {
        // One lifetime in steps of 1/30 s: the dust is already there when the scene opens.
        const float span = lifetime * (1.0f + Mathf::Clamp01(lifetimeVariation));
        // With lifetime 4 and variation 0.3 this covers 5.2 s, the longest life a particle can
        // draw.
        for (float t = 0.0f; t < span; t += 1.0f / 30.0f) Simulate(1.0f / 30.0f);
    }
}

void ParticleEmitter::Update() { Simulate(Time::deltaTime()); }

void ParticleEmitter::Play() {
    if (!m_seeded) {
        // A zero state would stay zero through every xorshift step, so seed 0 gets a fixed
        // replacement. Seeding happens once; later changes to seed have no effect.
        m_state = seed != 0 ? seed : 0x9E3779B9u;
        m_seeded = true;
    }
    m_playing = true;
}

void ParticleEmitter::Stop() { m_playing = false; }

void ParticleEmitter::Clear() {
    m_particles.clear();
    m_emitDebt = 0.0f;
}

float ParticleEmitter::Random01() {
    if (!m_seeded) {
        m_state = seed != 0 ? seed : 0x9E3779B9u;
        m_seeded = true;
    }
    // xorshift32: small, fast and the same on every platform.
    m_state ^= m_state << 13;
    m_state ^= m_state >> 17;
    m_state ^= m_state << 5;
    // The top 24 bits fit a float exactly, so the result runs from 0 to just below 1.
    return static_cast<float>(m_state >> 8) * (1.0f / 16777216.0f);
}

void ParticleEmitter::Spawn() {
    const Transform& t = transform();
    Particle p;
    // Braces evaluate left to right, which fixes the draw order as x, y, z.
    const Vector3 local{RandomSigned() * boxSize.x * 0.5f, RandomSigned() * boxSize.y * 0.5f,
                        RandomSigned() * boxSize.z * 0.5f};
    p.position = t.position() + t.rotation() * local;
    p.velocity = startVelocity + Vector3{RandomSigned() * velocityVariation.x, RandomSigned() * velocityVariation.y,
                                         RandomSigned() * velocityVariation.z};
    // The floor keeps age / lifetime finite in SizeOf and ColorOf.
    p.lifetime = Mathf::Max(0.01f, lifetime * (1.0f + RandomSigned() * Mathf::Clamp01(lifetimeVariation)));
    p.rotation = Random01() * 360.0f;
    p.spin = RandomSigned() * 30.0f;
    m_particles.push_back(p);
}

void ParticleEmitter::Emit(int n) {
    for (int i = 0; i < n && particleCount() < maxParticles; ++i) Spawn();
}

void ParticleEmitter::Simulate(float dt) {
    if (dt <= 0.0f) return;
    // Age and move the living, then drop the dead (order kept: births stay in age order).
    const float keep = Mathf::Pow(1.0f - Mathf::Clamp01(drag), dt);
    for (Particle& p : m_particles) {
        p.age += dt;
        // Taking the power of dt makes drag independent of step size: with drag 0.5, two
        // half-second steps keep about 0.707 each, 0.5 together.
        p.velocity = (p.velocity + acceleration * dt) * keep;
        p.position += p.velocity * dt;
        p.rotation += p.spin * dt;
    }
    m_particles.erase(
        std::remove_if(m_particles.begin(), m_particles.end(), [](const Particle& p) { return p.age >= p.lifetime; }),
        m_particles.end());
    if (!m_playing) return;
    m_emitDebt += Mathf::Max(0.0f, emissionRate) * dt;
    const int births = static_cast<int>(m_emitDebt);
    // At rate 20 and dt 0.02 each step owes 0.4, so the third reaches 1.2, births one and carries
    // 0.2. Births that Emit skips at maxParticles are not owed later.
    m_emitDebt -= static_cast<float>(births);
    Emit(births);
}

float ParticleEmitter::SizeOf(const Particle& p) const { return Mathf::Lerp(startSize, endSize, p.age / p.lifetime); }

Color ParticleEmitter::ColorOf(const Particle& p) const {
    const float t = Mathf::Clamp01(p.age / p.lifetime);
    Color c = Color::Lerp(startColor, endColor, t);
    const float in = Mathf::Clamp01(fadeIn);
    // With fadeIn 0.15, t = 0.075 halves the alpha; a zero fadeIn skips the division.
    if (in > 0.0f && t < in) c.a *= t / in;
    return c;
}

}  // namespace engine
