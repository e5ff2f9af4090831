/*
 * Turns a WAV file held in memory into interleaved 16-bit samples. Decode checks the RIFF header,
 * walks the chunks until it has both a format and sample data, and then converts the samples one
 * by one. ParseFormat refuses every layout that ConvertSample does not handle, so the conversion
 * itself has no error path. The output is filled only after all checks, so a failed decode leaves
 * it empty.
 */
#include "engine/audio/WavReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {
namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

// Assembles the value byte by byte, lowest first, so the result depends neither on the machine's
// byte order nor on the alignment of p. The bytes 44 AC 00 00 (hex) give 44100.
uint32_t ReadU32(const std::byte* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t ReadU16(const std::byte* p) {
    return static_cast<uint16_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8));
}
bool Tag(const std::byte* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

struct Format {
    uint16_t tag = 0;
    int channels = 0;
    int frequency = 0;
    int blockAlign = 0;
    int bits = 0;
};

bool ParseFormat(const std::byte* p, uint32_t size, Format& f, std::string& error) {
    if (size < 16) {
        error = "fmt chunk is " + std::to_string(size) + " bytes, needs at least 16";
        return false;
    }
    f.tag = ReadU16(p);
    f.channels = ReadU16(p + 2);
    // Capped before the cast so that a huge rate cannot turn negative; the range check below then
    // reports it as too high.
    f.frequency = static_cast<int>(std::min<uint32_t>(ReadU32(p + 4), 0x7fffffff));
    f.blockAlign = ReadU16(p + 12);
    f.bits = ReadU16(p + 14);
    if (f.tag == kFormatExtensible) {
        if (size < 40) {
            error = "extensible fmt chunk is " + std::to_string(size) + " bytes, needs 40";
            return false;
        }
        // Replacing the tag here lets the checks below and ConvertSample treat extensible files
        // like plain ones.
        f.tag = ReadU16(p + 24);  // the sub-format GUID starts with the plain format tag
    }
    if (f.tag != kFormatPcm && f.tag != kFormatFloat) {
        error = "unsupported sample format " + std::to_string(f.tag) + " (PCM or float only)";
        return false;
    }
    if (f.channels < 1 || f.channels > 2) {
        error = std::to_string(f.channels) + " channels (mono or stereo only)";
        return false;
    }
    if (f.frequency < 1 || f.frequency > 384000) {
        error = "sample rate " + std::to_string(f.frequency) + " Hz out of range";
        return false;
    }
    const bool bitsOk =
        f.tag == kFormatFloat ? f.bits == 32 : (f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32);
    if (!bitsOk) {
        error = std::to_string(f.bits) + " bits per sample not supported";
        return false;
    }
    // Stereo at 24 bits must state 2 × 24 / 8 = 6. After this test blockAlign is at least 1, which
    // Decode relies on when it divides by it.
    if (f.blockAlign != f.channels * f.bits / 8) {
        error = "block align " + std::to_string(f.blockAlign) + " does not match " + std::to_string(f.channels) +
                " × " + std::to_string(f.bits) + " bits";
        return false;
    }
    return true;
}

int16_t ConvertSample(const std::byte* p, const Format& f) {
    switch (f.bits) {
        // 8-bit samples are unsigned with silence at 128: 0 becomes -32768, 128 becomes 0 and 255
        // becomes 32512.
        case 8: return static_cast<int16_t>((static_cast<int>(p[0]) - 128) * 256);
        case 16: return static_cast<int16_t>(ReadU16(p));
        // Skips the lowest of the three bytes and keeps the upper 16 bits.
        case 24: return static_cast<int16_t>(ReadU16(p + 1));
        default:
            if (f.tag == kFormatFloat) {
                float v = 0;
                const uint32_t bits = ReadU32(p);
                std::memcpy(&v, &bits, sizeof v);
                // NaN would pass through the clamp, and rounding it to an integer has no defined
                // result, so it becomes silence.
                if (!std::isfinite(v)) v = 0;
                // Scaling by 32767 keeps both ends in range: 1.0 gives 32767, -1.0 gives -32767,
                // and 0.5 gives 16384 after rounding.
                return static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
            }
            return static_cast<int16_t>(ReadU32(p) >> 16);
    }
}

}  // namespace

bool WavReader::Decode(std::span<const std::byte> file, PcmData& out, std::string& error, std::string& warning) {
    out = PcmData{};
    error.clear();
    warning.clear();
    if (file.size() > kMaxFileSize) {
        error =
            "file is " + std::to_string(file.size()) + " bytes, more than the limit of " + std::to_string(kMaxFileSize);
        return false;
    }
    if (file.size() < 12 || !Tag(file.data(), "RIFF") || !Tag(file.data() + 8, "WAVE")) {
        error = "not a RIFF/WAVE file";
        return false;
    }
    Format format;
    bool haveFormat = false;
    const std::byte* data = nullptr;
    std::size_t dataSize = 0;
    std::size_t pos = 12;
    // Each chunk starts with a 4-byte tag and a 4-byte size, so fewer than 8 bytes left over end
    // the walk.
    while (pos + 8 <= file.size()) {
        const std::byte* chunk = file.data() + pos;
        const uint32_t size = ReadU32(chunk + 4);
        const std::size_t available = file.size() - pos - 8;
        if (Tag(chunk, "fmt ")) {
            if (size > available) {
                error = "fmt chunk runs past the end of the file";
                return false;
            }
            if (!ParseFormat(chunk + 8, size, format, error)) return false;
            haveFormat = true;
        } else if (Tag(chunk, "data")) {
            data = chunk + 8;
            dataSize = size;
            if (size > available) {
                dataSize = available;
                warning = "data chunk claims " + std::to_string(size) + " bytes but the file holds " +
                          std::to_string(available) + "; the clip is cut short";
            }
            // If the data came before the format, the walk goes on to look for the format.
            if (haveFormat) break;
        }
        // A chunk of 5 bytes moves the position by 8 + 5 + 1 = 14. Chunks with other tags are
        // skipped this way too.
        pos += 8 + static_cast<std::size_t>(size) + (size & 1u);  // chunks are padded to even sizes
    }
    if (!haveFormat) {
        error = "no fmt chunk";
        return false;
    }
    if (data == nullptr) {
        error = "no data chunk";
        return false;
    }
    // The division drops a partial frame at the end: 1003 bytes at 4 per frame give 250 frames, or
    // 500 stereo samples.
    const std::size_t frames = dataSize / static_cast<std::size_t>(format.blockAlign);
    const int bytesPerSample = format.bits / 8;
    out.channels = format.channels;
    out.frequency = format.frequency;
    out.samples.resize(frames * static_cast<std::size_t>(format.channels));
    for (std::size_t i = 0; i < out.samples.size(); ++i) {
        out.samples[i] = ConvertSample(data + i * static_cast<std::size_t>(bytesPerSample), format);
    }
    return true;
}

}  // namespace engine
