// Fuzz target of the material reader: any text is a material or is refused with an error; a
// texture it names loads from the content directory (a temporary one holding one picture) or is
// reported missing, never read from outside it. Never a crash, a leak or a hang.
#include "engine/core/Resources.h"
#include "engine/render/Material.h"
#include "engine/render/RenderResources.h"
#include "engine/render/Texture.h"

#include "FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace {

struct Content {
    Content() : dir("material") {
        fuzzing::QuietLog();
        std::filesystem::create_directories(dir.path() / "Textures");
        engine::Texture picture(2, 2, engine::Color(0.2f, 0.4f, 0.6f, 1.0f));
        if (!picture.SavePng((dir.path() / "Textures/a.png").string())) std::abort();
        engine::Resources::SetContentDir(dir.path());
        engine::RenderResources::RegisterLoaders();
    }
    fuzzing::TempDir dir;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Content content;  // the directory goes at exit
    (void)content;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto material = engine::RenderResources::ParseMaterial(text, "Fuzz/material");
    if (material && material->mainTexture && material->mainTexture->pixels().empty()) std::abort();
    engine::Resources::ClearCache();  // a new name each input must not pile up
    return 0;
}
