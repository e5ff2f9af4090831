// Fuzz target of the scene and template loader: any bytes, read as a scene file and as a template
// file, must load or be refused with errors, never crash, hang or leak. The classes of the core
// tests' fixture carry a field of every kind, events and typed operations, so that mutated files
// reach every codec.
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/FieldTable.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneLoader.h"

#include "FuzzSupport.h"
#include "engine/core/FieldFixtures.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace {

using namespace engine;

struct World {
    World() {
        fuzzing::QuietLog();
        ComponentRegistry::Global().Register<coretest::Gauge>("Gauge").Register<coretest::Knob>("Knob");
        ComponentRegistry::Global().Register<coretest::Frame>("Frame");
        Resources::Register<coretest::Pic>("Hud/gas", std::make_shared<coretest::Pic>());
        SceneLoader::RegisterHook("fuzz.hook", [](GameObject& g, const Json& args) {
            if (args.is_string()) GameObject::Create(args.get<std::string>(), &g.transform());
        });
        SceneLoader::limits().maxObjects = 2000;
        SceneLoader::limits().maxFileBytes = 1 << 20;
    }
    Engine engine;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static World* world = new World();  // lives for the whole run
    std::string_view text(reinterpret_cast<const char*>(data), size);
    SceneLoader::Result a = SceneLoader::LoadSceneText(text, "Scenes/Fuzz.scene.json");
    SceneLoader::Result b = SceneLoader::BuildTemplateText(text, "Fuzz.template.json");
    // Whatever was built can be read back and written out, then goes.
    for (auto* r : {&a, &b})
        for (GameObject* g : r->roots) {
            (void)SceneLoader::WriteNode(*g);
            Destroy(g);
        }
    world->engine.RunEndFrame();
    return 0;
}
