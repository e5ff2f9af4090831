// Fuzz target of the scene and template loader: any bytes, read as a scene file and as a template
// file, must load or be refused with errors, never crash, hang or leak. The classes below carry a
// field of every kind, an event and typed operations, so that mutated files reach every codec.
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/FieldTable.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneLoader.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace engine;

struct Picture {};

template <typename... A>
struct Signal {
    using Listener = std::function<void(A...)>;
    std::vector<Listener> listeners;
    void AddListener(Listener l) { listeners.push_back(std::move(l)); }
    std::size_t listenerCount() const { return listeners.size(); }
};

class Probe : public Component {
public:
    enum class Mode { A, B, C };
    int i = 0;
    float f = 0;
    bool b = false;
    std::string s;
    Mode mode = Mode::A;
    Vector2 v2;
    Vector3 v3;
    Vector4 v4;
    Color color;
    Quaternion q;
    Rect rect;
    RectData rectData;
    std::shared_ptr<Picture> picture;
    GameObject* object = nullptr;
    Ref<Transform> transformRef;
    std::array<Probe*, 4> probes{};
    std::vector<Ref<GameObject>> objects;
    Signal<> onClick;
    Signal<float> onValue;
    static inline int shared = 0;
    float limit() const { return limit_; }
    void SetLimit(float v) { limit_ = v; }
    void Op() {}
    void OpInt(int) {}
    void OpFloat(float) {}
    void OpBool(bool) {}
    void OpText(const std::string&) {}

    const OperationTable& Operations() const override {
        static const auto table = OperationTable::Of<Probe>({
            {"Op", &Probe::Op},
            {"OpInt", &Probe::OpInt},
            {"OpFloat", &Probe::OpFloat},
            {"OpBool", &Probe::OpBool},
            {"OpText", &Probe::OpText},
        });
        return table;
    }
    const FieldTable& Fields() const override {
        static const auto table = FieldTable::Of<Probe>(
            {
                {"i", &Probe::i},
                {"f", &Probe::f},
                {"b", &Probe::b},
                {"s", &Probe::s},
                {"mode", &Probe::mode, {"A", "B", "C"}},
                {"v2", &Probe::v2},
                {"v3", &Probe::v3},
                {"v4", &Probe::v4},
                {"color", &Probe::color},
                {"q", &Probe::q},
                {"rect", &Probe::rect},
                {"rectData", &Probe::rectData},
                {"picture", &Probe::picture},
                {"object", &Probe::object},
                {"transformRef", &Probe::transformRef},
                {"probes", &Probe::probes},
                {"objects", &Probe::objects},
                {"onClick", &Probe::onClick},
                {"onValue", &Probe::onValue},
                {"shared", &Probe::shared},
                {"limit", &Probe::limit, &Probe::SetLimit},
            },
            &Component::Fields());
        return table;
    }

private:
    float limit_ = 0;
};

struct World {
    World() {
        Debug::SetLevel("off");  // every refused file logs its errors: too slow to print
        ComponentRegistry::Global().Register<Probe>("Probe");
        Resources::Register<Picture>("Pictures/a", std::make_shared<Picture>());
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
