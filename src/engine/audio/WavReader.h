#pragma once
// Decoding of RIFF/WAVE sound files into 16-bit PCM.
//
// Reads the formats our tools and common editors write: integer PCM of 8, 16, 24 or 32 bits and
// 32-bit float, mono or stereo, plain or WAVE_FORMAT_EXTENSIBLE. Everything else, and any file
// whose chunks do not add up, is rejected with a message saying what is wrong.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {

struct PcmData {
    int channels = 0;              ///< 1 (mono) or 2 (stereo, interleaved left/right)
    int frequency = 0;             ///< Sample rate (Hz), 1 … 384000
    std::vector<int16_t> samples;  ///< Interleaved samples; size = frames × channels
};

class WavReader {
public:
    /// Largest file accepted (bytes); a sound clip of the game is a few seconds long.
    static constexpr std::size_t kMaxFileSize = 64u * 1024u * 1024u;

    /// Decodes a whole WAV file held in memory. On failure returns false and sets `error`.
    /// A data chunk that claims more bytes than the file holds is cut to what is there (the clip
    /// keeps its whole frames) and `warning` says so.
    static bool Decode(std::span<const std::byte> file, PcmData& out, std::string& error, std::string& warning);
};

}  // namespace engine
