// ridgeback-soundgen: synthesises the game's sounds into a content directory as 16-bit mono WAV:
// the menu cues (click, negative, positive), the coin pick-up, the car's hit, and one engine loop
// per car.
//
//   ridgeback-soundgen OUT_DIR
//
// An engine loop is one second of the engine at its recording speed (the car file's
// audio.baseRpm): a pulse per firing, shaped by the exhaust's resonances, with a little breath of
// noise. Its length holds a whole number of engine cycles and the noise is filtered round the
// loop, so it loops without a click; pitched from 0.3 to 2.5 it sounds like the engine idling and
// revving.

#include "Synth.h"

#include <cmath>
#include <exception>
#include <iostream>
#include <string>

namespace {

using namespace soundgen;

// One car's engine: cylinders, recording speed, and the voice of its exhaust.
struct EngineVoice {
    int car;
    int cylinders;
    float baseRpm;    // must match the car file's audio.baseRpm
    float body;       // low resonance (Hz)
    float bark;       // high resonance (Hz)
    float lumpiness;  // unevenness between cylinders, 0..1
    float noise;      // breath, 0..1
};

constexpr EngineVoice kEngines[] = {
    {1, 8, 2500.0f, 120.0f, 520.0f, 0.35f, 0.10f},  // muscle V8, lumpy
    {2, 8, 2600.0f, 150.0f, 700.0f, 0.10f, 0.06f},  // smooth luxury V8
    {3, 6, 2700.0f, 170.0f, 900.0f, 0.15f, 0.12f},  // straight six, rasp
    {4, 6, 2600.0f, 110.0f, 640.0f, 0.25f, 0.16f},  // twin-turbo V6, whoosh
    {5, 8, 2400.0f, 90.0f, 420.0f, 0.30f, 0.14f},   // big diesel V8, rumble
};

Sound EngineLoop(const EngineVoice& e) {
    // A four-stroke cylinder fires every second revolution.
    const double cycleHz = e.baseRpm / 60.0 / 2.0;  // engine cycles per second
    const int cycles = static_cast<int>(std::lround(cycleHz * 1.0));
    const int n = static_cast<int>(std::lround(cycles / cycleHz * kRate));
    const double fire = static_cast<double>(cycles) * e.cylinders / (static_cast<double>(n) / kRate);
    Sound s(static_cast<size_t>(n), 0.0f);
    Rng rng(static_cast<unsigned>(e.car * 7919));
    std::vector<float> gains(static_cast<size_t>(e.cylinders));
    for (float& g : gains) g = 1.0f - e.lumpiness * rng.Uniform();
    const int firings = cycles * e.cylinders;
    const double period = static_cast<double>(n) / firings;  // samples per firing
    // Each firing: a pressure pulse ringing at the two resonances, decaying within the period.
    for (int k = 0; k < firings; ++k) {
        const double start = k * period;
        const float g = gains[static_cast<size_t>(k % e.cylinders)];
        const int length = static_cast<int>(period * 3.0);
        for (int i = 0; i < length; ++i) {
            const double t = static_cast<double>(i) / kRate;
            // The pulse fades out over its last third so that no firing ends in a step.
            const double fade = std::min(1.0, 3.0 * (1.0 - static_cast<double>(i) / length));
            const double env = std::exp(-t * fire * 2.2) * fade;
            const double v = 0.8 * std::sin(2 * kPi * e.body * t) * std::exp(-t * 40.0) * fade +
                             0.35 * std::sin(2 * kPi * e.bark * t) * env + 0.5 * env * (i < 40 ? 1.0 : 0.3);
            // Firings start half a period into the loop, so its ends meet between two of them.
            const size_t at = static_cast<size_t>((static_cast<long>(start + period * 0.5) + i) % n);
            s[at] += static_cast<float>(v * g);
        }
    }
    // Breath: noise filtered round the loop, swelling with each firing.
    Sound noise = LoopedNoise(static_cast<size_t>(n), rng, 0.12f);
    for (int i = 0; i < n; ++i) {
        const double phase = std::fmod(i / period, 1.0);
        s[static_cast<size_t>(i)] += e.noise * noise[static_cast<size_t>(i)] * static_cast<float>(1.0 - 0.7 * phase);
    }
    LowPassLooped(s, 0.35f);
    Normalise(s, 0.7f);
    return s;
}

Sound Click() {
    Sound s = Silence(0.05);
    Rng rng(11);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        s[i] = static_cast<float>((0.6 * std::sin(2 * kPi * 2200 * t) + 0.4 * rng.Signed()) * std::exp(-t * 160));
    }
    Normalise(s, 0.6f);
    return s;
}

// A short tone with a soft attack and an exponential fall.
void Tone(Sound& s, double at, double length, double hz, double gain, double harmonics = 0.3, double decay = 8.0) {
    const size_t from = static_cast<size_t>(at * kRate), count = static_cast<size_t>(length * kRate);
    for (size_t i = 0; i < count && from + i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double env = std::min(1.0, t * 400.0) * std::exp(-t * decay);
        s[from + i] += static_cast<float>(gain * env *
                                          (std::sin(2 * kPi * hz * t) + harmonics * std::sin(4 * kPi * hz * t) +
                                           harmonics * 0.5 * std::sin(6 * kPi * hz * t)));
    }
}

Sound Positive() {
    Sound s = Silence(0.6);
    Tone(s, 0.00, 0.5, 523.25, 0.5, 0.2, 7);
    Tone(s, 0.08, 0.5, 659.25, 0.5, 0.2, 7);
    Tone(s, 0.16, 0.45, 783.99, 0.5, 0.2, 6);
    Tone(s, 0.24, 0.36, 1046.5, 0.4, 0.15, 6);
    Normalise(s, 0.7f);
    return s;
}

Sound Negative() {
    Sound s = Silence(0.45);
    Tone(s, 0.0, 0.2, 233.08, 0.6, 0.8, 10);
    Tone(s, 0.18, 0.27, 174.61, 0.6, 0.8, 9);
    LowPassLooped(s, 0.5f);
    Normalise(s, 0.7f);
    return s;
}

Sound Coin() {
    Sound s = Silence(0.45);
    Tone(s, 0.0, 0.08, 987.77, 0.5, 0.1, 20);
    Tone(s, 0.07, 0.38, 1318.5, 0.6, 0.1, 9);
    Normalise(s, 0.7f);
    return s;
}

Sound Hit() {
    Sound s = Silence(0.5);
    Rng rng(5);
    Sound noise = LoopedNoise(s.size(), rng, 0.08f);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double thump = std::sin(2 * kPi * (70 + 60 * std::exp(-t * 30)) * t) * std::exp(-t * 14);
        const double crunch = noise[i] * std::exp(-t * 18) * 1.4;
        const double clank =
            (std::sin(2 * kPi * 410 * t) + 0.6 * std::sin(2 * kPi * 1030 * t)) * std::exp(-t * 22) * 0.35;
        s[i] = static_cast<float>(thump + crunch + clank);
    }
    Normalise(s, 0.85f);
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: ridgeback-soundgen OUT_DIR\n";
        return 2;
    }
    const std::string out = argv[1];
    try {
        WriteWav(out, "Audio/click", Click());
        WriteWav(out, "Audio/positive", Positive());
        WriteWav(out, "Audio/negative", Negative());
        WriteWav(out, "Audio/coinPickSound", Coin());
        WriteWav(out, "Audio/carHit", Hit());
        for (const EngineVoice& e : kEngines) WriteWav(out, "Audio/Engine/Car" + std::to_string(e.car), EngineLoop(e));
    } catch (const std::exception& e) {
        std::cerr << "ridgeback-soundgen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
