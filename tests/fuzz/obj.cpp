// Fuzz target of the OBJ mesh reader: any text is a mesh whose every index names one of its
// vertices, or is refused with an error; never a crash, a leak or a hang.
#include "engine/render/Mesh.h"
#include "engine/render/RenderResources.h"

#include "FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (fuzzing::QuietLog(), true);
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto mesh = engine::RenderResources::ParseObj(text, "Fuzz/mesh");
    if (mesh && !mesh->IsValid()) std::abort();  // the renderer trusts a loaded mesh's indices
    return 0;
}
