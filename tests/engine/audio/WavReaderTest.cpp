// Decoding of WAV files: the formats we accept, the faults we reject with a message.
#include "engine/audio/WavReader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace engine {
namespace {

// Builds WAV files byte by byte so that every field can be made wrong.
struct WavBuilder {
    std::vector<std::byte> bytes;

    void U8(unsigned v) { bytes.push_back(static_cast<std::byte>(v & 0xFF)); }
    // Low byte first, as RIFF requires: U16(0x1234) writes 34 12. U8 masks its argument, so the
    // upper bits need no clearing here.
    void U16(unsigned v) {
        U8(v);
        U8(v >> 8);
    }
    void U32(uint32_t v) {
        U16(v & 0xFFFF);
        U16(v >> 16);
    }
    void Tag(const char* t) {
        // Reads exactly four characters, so a shorter tag needs its padding space, as in "fmt ".
        for (int i = 0; i < 4; ++i) U8(static_cast<unsigned char>(t[i]));
    }
    void Raw(const std::vector<uint8_t>& v) {
        for (uint8_t b : v) U8(b);
    }

    void Header() {
        Tag("RIFF");
        // The RIFF size stays 0 even in the files that must decode, so these tests also require
        // the decoder to accept a wrong size here.
        U32(0);
        Tag("WAVE");
    }
    void Fmt(unsigned tag, unsigned channels, uint32_t rate, unsigned bits, int blockAlign = -1) {
        Tag("fmt ");
        U32(16);
        U16(tag);
        U16(channels);
        U32(rate);
        // A negative blockAlign means the consistent value, e.g. 2 channels * 16 bits / 8 = 4. The
        // division drops fractions, so sizes that aren't whole bytes need an explicit value.
        const unsigned align = blockAlign >= 0 ? static_cast<unsigned>(blockAlign) : channels * bits / 8;
        U32(rate * align);
        U16(align);
        U16(bits);
    }
    void Data(const std::vector<uint8_t>& payload, uint32_t claimedSize = 0xFFFFFFFF) {
        Tag("data");
        // 0xFFFFFFFF stands for the payload's real size, so that number can't itself be claimed.
        // No pad byte follows an odd payload.
        U32(claimedSize == 0xFFFFFFFF ? static_cast<uint32_t>(payload.size()) : claimedSize);
        Raw(payload);
    }
};

struct Decoded {
    bool ok;
    PcmData pcm;
    std::string error;
    std::string warning;
};

// Gathers the decoder's output arguments, so a test can check samples, error and warning together.
Decoded Decode(const WavBuilder& w) {
    Decoded d;
    d.ok = WavReader::Decode(w.bytes, d.pcm, d.error, d.warning);
    return d;
}

TEST(WavReader, DecodesEverySupportedSampleFormatTo16Bit) {
    struct Case {
        const char* what;
        unsigned tag, channels, bits;
        std::vector<uint8_t> payload;
        std::vector<int16_t> expected;
    };
    // Worked values: 8-bit 0xFF gives (255 - 128) * 256 = 32512. The 24-bit bytes 00 34 12 are
    // 0x123400, whose top 16 bits are 0x1234; FF FF FF is -1 and must stay -1, not become 0. The
    // float -0.5 * 32767 = -16383.5 rounds to -16384, and the last float, 2.5, clamps to 32767.
    const Case cases[] = {
        // 16-bit little-endian samples pass through unchanged
        {"pcm16 mono", 1, 1, 16, {0x01, 0x00, 0xFF, 0x7F, 0x00, 0x80}, {1, 32767, -32768}},
        // 8-bit samples are unsigned around 128
        {"pcm8 mono", 1, 1, 8, {0x80, 0xFF, 0x00}, {0, 127 * 256, -32768}},
        // 24-bit keeps its top 16 bits
        {"pcm24 mono", 1, 1, 24, {0x00, 0x34, 0x12, 0xFF, 0xFF, 0xFF}, {0x1234, -1}},
        // 32-bit integer keeps its top 16 bits; stereo stays interleaved
        {"pcm32 stereo", 1, 2, 32, {0, 0, 0x00, 0x40, 0, 0, 0x00, 0xC0}, {0x4000, -0x4000}},
        // float: 1.0 -> 32767, -0.5 -> -16384 (rounded), out of range clamps
        {"float mono",
         3,
         1,
         32,
         {0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0xBF, 0x00, 0x00, 0x20, 0x40},
         {32767, -16384, 32767}},
    };
    for (const Case& c : cases) {
        WavBuilder w;
        w.Header();
        w.Fmt(c.tag, c.channels, 22050, c.bits);
        w.Data(c.payload);
        const Decoded d = Decode(w);
        ASSERT_TRUE(d.ok) << c.what << ": " << d.error;
        EXPECT_EQ(d.pcm.channels, static_cast<int>(c.channels)) << c.what;
        EXPECT_EQ(d.pcm.frequency, 22050) << c.what;
        EXPECT_EQ(d.pcm.samples, c.expected) << c.what;
        EXPECT_TRUE(d.warning.empty()) << c.what;
    }
}

TEST(WavReader, SkipsUnknownChunksIncludingTheirPadByte) {
    WavBuilder w;
    w.Header();
    w.Tag("LIST");
    // The chunk size counts the 3 payload bytes but not the pad. A reader that forgot the pad
    // would start the next chunk header one byte early and miss the fmt chunk.
    w.U32(3);
    w.Raw({1, 2, 3, 0});  // odd size: one pad byte follows
    w.Fmt(1, 1, 8000, 16);
    w.Data({0x10, 0x00});
    const Decoded d = Decode(w);
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.pcm.samples, std::vector<int16_t>{16});
}

TEST(WavReader, ReadsTheExtensibleFormat) {
    WavBuilder w;
    w.Header();
    w.Tag("fmt ");
    // 40 = the 16 basic bytes + 2 for the extension size + the 22 bytes of the extension.
    w.U32(40);
    // 0xFFFE marks the extensible format; the real sample format is then taken from the sub-format
    // further down.
    w.U16(0xFFFE);
    w.U16(2);
    w.U32(44100);
    w.U32(44100 * 4);
    w.U16(4);
    w.U16(16);
    // The 22 bytes are 2 for the valid bits, 4 for the channel mask and 16 for the GUID.
    w.U16(22);
    w.U16(16);
    w.U32(3);  // extension size, valid bits, channel mask
    // The first two bytes of the GUID carry the ordinary format tag, here 1 for PCM; the 14 bytes
    // below complete it.
    w.U16(1);
    w.Raw({0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71});  // PCM sub-format GUID
    w.Data({1, 0, 2, 0});
    const Decoded d = Decode(w);
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.pcm.channels, 2);
    EXPECT_EQ(d.pcm.samples, (std::vector<int16_t>{1, 2}));
}

TEST(WavReader, CutsATruncatedDataChunkToWholeFramesWithAWarning) {
    WavBuilder w;
    w.Header();
    w.Fmt(1, 2, 8000, 16);
    w.Data({1, 0, 2, 0, 3, 0}, 400);  // claims 400 bytes, holds one and a half frames
    const Decoded d = Decode(w);
    ASSERT_TRUE(d.ok) << d.error;
    // A stereo 16-bit frame takes 4 bytes, so the 6 bytes present hold one whole frame. The lone
    // third sample is dropped, which keeps the sample count a multiple of the channel count.
    EXPECT_EQ(d.pcm.samples, (std::vector<int16_t>{1, 2}));
    EXPECT_NE(d.warning.find("cut short"), std::string::npos) << d.warning;
}

TEST(WavReader, RejectsMalformedFilesWithAReason) {
    // Each build makes one fault and keeps the other fields consistent where it can, so errorPart
    // shows that the file was rejected for the intended reason.
    struct Case {
        const char* what;
        std::function<void(WavBuilder&)> build;
        const char* errorPart;
    };
    const Case cases[] = {
        {"empty file", [](WavBuilder&) {}, "not a RIFF/WAVE"},
        {"other RIFF type",
         [](WavBuilder& w) {
             w.Tag("RIFF");
             w.U32(4);
             w.Tag("AVI ");
         },
         "not a RIFF/WAVE"},
        {"no fmt chunk",
         [](WavBuilder& w) {
             w.Header();
             w.Data({0, 0});
         },
         "no fmt"},
        {"no data chunk",
         [](WavBuilder& w) {
             w.Header();
             w.Fmt(1, 1, 8000, 16);
         },
         "no data"},
        {"fmt too short",
         [](WavBuilder& w) {
             w.Header();
             w.Tag("fmt ");
             // Eight bytes really follow, so the fault is the size being under 16 and not a chunk
             // that runs past the end.
             w.U32(8);
             w.U32(0);
             w.U32(0);
         },
         "at least 16"},
        {"fmt runs past the end",
         [](WavBuilder& w) {
             w.Header();
             w.Tag("fmt ");
             // The opposite case: 100 would be long enough, but just 4 bytes follow.
             w.U32(100);
             w.U32(0);
         },
         "past the end"},
        {"compressed (ADPCM)",
         [](WavBuilder& w) {
             w.Header();
             // The block align is given because 1 channel * 4 bits / 8 would come out as 0.
             w.Fmt(2, 1, 8000, 4, 256);
             w.Data({0});
         },
         "unsupported sample format"},
        {"three channels",
         [](WavBuilder& w) {
             w.Header();
             w.Fmt(1, 3, 8000, 16);
             w.Data({0});
         },
         "3 channels"},
        {"zero channels",
         [](WavBuilder& w) {
             w.Header();
             // Also makes the block align and byte rate 0; the error must still name the channel
             // count.
             w.Fmt(1, 0, 8000, 16);
             w.Data({0});
         },
         "0 channels"},
        {"12-bit samples",
         [](WavBuilder& w) {
             w.Header();
             // Block align 2 is what a 12-bit sample takes in whole bytes, where the default would
             // truncate to 1. That leaves the bit depth as the fault.
             w.Fmt(1, 1, 8000, 12, 2);
             w.Data({0});
         },
         "12 bits"},
        {"64-bit float",
         [](WavBuilder& w) {
             w.Header();
             // Tag 3 is accepted with 32 bits, so the rejection here comes from the width alone.
             w.Fmt(3, 1, 8000, 64);
             w.Data({0});
         },
         "64 bits"},
        {"zero sample rate",
         [](WavBuilder& w) {
             w.Header();
             w.Fmt(1, 1, 0, 16);
             w.Data({0});
         },
         "sample rate"},
        {"block align mismatch",
         [](WavBuilder& w) {
             w.Header();
             // Two 16-bit channels need a block align of 4, not 2.
             w.Fmt(1, 2, 8000, 16, 2);
             w.Data({0});
         },
         "block align"},
    };
    for (const Case& c : cases) {
        WavBuilder w;
        c.build(w);
        const Decoded d = Decode(w);
        EXPECT_FALSE(d.ok) << c.what;
        EXPECT_NE(d.error.find(c.errorPart), std::string::npos) << c.what << ": " << d.error;
        // A failed decode must leave no samples behind, so a caller can't mistake partial data for
        // a clip.
        EXPECT_TRUE(d.pcm.samples.empty()) << c.what;
    }
}

}  // namespace
}  // namespace engine
