#pragma once
// Small synthesis kit of the sound generator: sample buffers at 44.1 kHz, seeded noise, filters
// that treat a buffer as a loop, and the WAV writer.

#include <cstdint>
#include <string>
#include <vector>

namespace soundgen {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979;
using Sound = std::vector<float>;

/// A repeatable pseudo-random source (xorshift).
class Rng {
public:
    explicit Rng(unsigned seed) : m_state(seed * 2654435761u + 1u) {}
    float Uniform();  ///< 0..1
    float Signed() { return Uniform() * 2.0f - 1.0f; }

private:
    std::uint32_t m_state;
};

Sound Silence(double seconds);
/// White noise low-passed with coefficient `smooth` (0..1, smaller is darker), filtered round
/// the buffer so that its end joins its start.
Sound LoopedNoise(size_t samples, Rng& rng, float smooth);
/// One-pole low-pass run twice round the buffer (the second pass starts from the first's end
/// state, so the loop point has no step).
void LowPassLooped(Sound& s, float smooth);
/// Scales so that the largest sample is `peak`; removes the mean first.
void Normalise(Sound& s, float peak);
/// Writes <out>/<path>.wav (16-bit mono PCM); throws std::runtime_error on failure.
void WriteWav(const std::string& out, const std::string& path, const Sound& s);

}  // namespace soundgen
