// Fuzz target of the picture loader: any bytes are a PNG it decodes within the size limit, or are
// refused with an error, never a crash, an out-of-bounds access, a leak or a hang.
#include "engine/render/Texture.h"

#include "FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (fuzzing::QuietLog(), true);
    (void)quiet;
    auto texture = engine::Texture::LoadFromMemory(data, size, "fuzz.png");
    if (texture) {
        // A decoded picture holds exactly its pixels.
        const std::size_t expected = static_cast<std::size_t>(texture->width()) * texture->height() * 4;
        if (texture->pixels().size() != expected) std::abort();
        (void)texture->GetPixelBilinear(0.5f, 0.5f);
    }
    return 0;
}
