// Fuzz target of the WAV reader: any bytes decode to whole frames of mono or stereo samples, or
// are refused with a reason; never a crash, an out-of-bounds read, a leak or a hang.
#include "engine/audio/WavReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::PcmData pcm;
    std::string error, warning;
    const bool ok = engine::WavReader::Decode({reinterpret_cast<const std::byte*>(data), size}, pcm, error, warning);
    if (ok) {
        if (pcm.channels < 1 || pcm.channels > 2 || pcm.frequency < 1 || pcm.frequency > 384000) std::abort();
        if (pcm.samples.size() % static_cast<std::size_t>(pcm.channels) != 0) std::abort();
    } else if (error.empty()) {
        std::abort();  // a refusal always says why
    }
    return 0;
}
