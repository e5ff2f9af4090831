/*
 * Provides the sample-level steps from which sounds are built: random numbers, empty and noise
 * buffers, a loop-aware filter, level adjustment and file output. Sounds are float buffers changed
 * in place; only the writer converts them to 16 bits, clamping whatever exceeds the range, so
 * normalising belongs before it.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace soundgen {

float Rng::Uniform() {
    m_state ^= m_state << 13;
    m_state ^= m_state >> 17;
    m_state ^= m_state << 5;
    // The low 24 bits fit a float exactly, so the result stays below 1.
    return static_cast<float>(m_state & 0xffffffu) / static_cast<float>(0x1000000);
}

Sound Silence(double seconds) { return Sound(static_cast<size_t>(seconds * kRate), 0.0f); }

Sound LoopedNoise(size_t samples, Rng& rng, float smooth) {
    Sound s(samples);
    for (float& v : s) v = rng.Signed();
    LowPassLooped(s, smooth);
    return s;
}

void LowPassLooped(Sound& s, float smooth) {
    if (s.empty()) return;
    // y deliberately survives from one pass to the next. With smooth 0.5, {1, 0} leaves y at 0.25
    // after the first pass, and the second then yields {0.625, 0.3125}.
    float y = 0.0f;
    for (int pass = 0; pass < 2; ++pass) {
        Sound out(s.size());
        for (size_t i = 0; i < s.size(); ++i) {
            y += smooth * (s[i] - y);
            out[i] = y;
        }
        if (pass == 1) s = std::move(out);
    }
}

void Normalise(Sound& s, float peak) {
    if (s.empty()) return;
    double mean = 0.0;
    for (float v : s) mean += v;
    mean /= static_cast<double>(s.size());
    // The tiny floor avoids a division by zero when the buffer is silent.
    float top = 1e-9f;
    for (float& v : s) {
        v -= static_cast<float>(mean);
        top = std::max(top, std::fabs(v));
    }
    for (float& v : s) v *= peak / top;
}

void WriteWav(const std::string& out, const std::string& path, const Sound& s) {
    const std::filesystem::path file = std::filesystem::path(out) / (path + ".wav");
    std::filesystem::create_directories(file.parent_path());
    std::ofstream f(file, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    const auto bytes = static_cast<std::uint32_t>(s.size() * 2);
    f.write("RIFF", 4);
    // The RIFF size excludes its own first 8 bytes: 36 bytes of remaining header plus the samples.
    u32(36 + bytes);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    f.write("data", 4);
    u32(bytes);
    for (float v : s)
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f))));
    if (!f) throw std::runtime_error("cannot write '" + file.string() + "'");
}

}  // namespace soundgen
