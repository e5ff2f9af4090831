/*
 * Checks that the resources listed in a JSON index load and have the expected structure, and
 * collects each fault as a line of text instead of stopping at the first. CheckContent reads the
 * index, expands each path pattern and picks a check by type. Templates are checked most deeply:
 * they are built, searched for the listed children and tags, and passed to a named check from a
 * shared registry. Named checks have to be registered before CheckContent runs.
 */
#include "game/content/ContentCheck.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Sprite.h"
#include "game/content/LevelData.h"
#include "game/content/LevelRoad.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <map>
#include <mutex>

namespace game {

using engine::GameObject;
using engine::Resources;
using nlohmann::json;

namespace {

// The map is created on first use, so a registration made during static initialisation, such as
// kLevelCheck below, finds it ready whatever the order of initialisation.
std::map<std::string, TemplateCheck>& Checks() {
    static std::map<std::string, TemplateCheck> checks;
    return checks;
}

bool HasTag(const GameObject& root, const std::string& tag) {
    if (root.CompareTag(tag)) return true;
    for (engine::Transform* t : root.transform().children())
        if (HasTag(t->gameObject(), tag)) return true;
    return false;
}

// A level: its road, start, and road pieces that the scene can dress (two slots each, some with
// a marker in their name and some without where the scene swaps marked pieces).
void CheckLevel(GameObject& root, const std::string&, std::vector<std::string>& problems) {
    auto* road = root.GetComponent<LevelRoad>();
    if (!road)
        problems.push_back("no LevelRoad on the root");
    else if (road->length() < 50.0f || road->finishDistance() <= road->startDistance())
        problems.push_back("the road is too short or its finish does not lie after the start");
    // Counts the road pieces by whether their name carries a marker. A level needs at least one of
    // each kind; with no pieces at all, only the missing pieces are reported.
    int marked = 0, plain = 0;
    for (auto* r : root.GetComponentsInChildren<engine::MeshRenderer>(true)) {
        const std::string& name = r->gameObject().name();
        // rfind from position 0 can only match at the start, so this is a prefix test.
        if (name.rfind("Road_", 0) != 0) continue;
        if (!r->mesh || r->mesh->subMeshCount() != 2 || !r->mesh->IsValid())
            problems.push_back("road piece '" + name + "' has no valid two-slot mesh");
        (HasRoadMarker(name) ? marked : plain) += 1;
        for (const auto& m : r->sharedMaterials())
            if (!m) problems.push_back("road piece '" + name + "' has an empty material slot");
    }
    if (plain + marked == 0)
        problems.push_back("no road pieces");
    else if (marked == 0 || plain == 0)
        problems.push_back("road pieces all with or all without a marker");
}

// The comma expression registers the check as a side effect of initialising the constant.
const int kLevelCheck = (RegisterTemplateCheck("level", CheckLevel), 0);

void CheckTemplate(const json& entry, const std::string& path, std::vector<std::string>& problems) {
    auto templ = Resources::TryLoad<engine::Template>(path);
    if (!templ) {
        problems.push_back("missing");
        return;
    }
    GameObject* root = engine::Instantiate(templ, engine::Vector3::zero(), engine::Quaternion::identity());
    if (!root) {
        problems.push_back("builds nothing");
        return;
    }
    // Both lists are optional: a missing one falls back to an empty array, and elements that are
    // not strings are skipped.
    for (const json& c : entry.value("children", json::array()))
        if (c.is_string() && !root->transform().Find(c.get<std::string>()))
            problems.push_back("no child '" + c.get<std::string>() + "'");
    for (const json& t : entry.value("tags", json::array()))
        if (t.is_string() && !HasTag(*root, t.get<std::string>()))
            problems.push_back("nothing tagged '" + t.get<std::string>() + "'");
    for (auto* r : root->GetComponentsInChildren<engine::MeshRenderer>(true))
        if (r->mesh && !r->mesh->IsValid())
            problems.push_back("renderer '" + r->gameObject().name() + "' has a broken mesh");
    if (auto check = entry.find("check"); check != entry.end() && check->is_string()) {
        auto it = Checks().find(check->get<std::string>());
        if (it == Checks().end())
            problems.push_back("unknown check '" + check->get<std::string>() + "'");
        else
            it->second(*root, path, problems);
    }
    // Clears every object in the current engine, not just this root, so that one template can't
    // affect the check of the next. Run the content check only where no other objects need to
    // survive, and don't use `root` after this line.
    engine::Engine::Current().DestroyAllObjects();
}

void CheckMaterial(const std::string& path, std::vector<std::string>& problems) {
    auto m = Resources::TryLoad<engine::Material>(path);
    if (!m) {
        problems.push_back("missing");
        return;
    }
    std::string text;
    // A material can load while its texture does not, so the file is read again to see whether it
    // names one. Parsing without exceptions yields a non-object for malformed text, which skips
    // the test, as does a material without such a file.
    if (Resources::ReadText(path + ".material.json", text)) {
        json j = json::parse(text, nullptr, false);
        if (j.is_object() && j.contains("texture") && j["texture"].is_string() && !m->mainTexture)
            problems.push_back("its texture '" + j["texture"].get<std::string>() + "' does not load");
    }
}

template <typename T>
void CheckLoads(const std::string& path, std::vector<std::string>& problems) {
    if (!Resources::TryLoad<T>(path)) problems.push_back("missing");
}

}  // namespace

void RegisterTemplateCheck(const std::string& name, TemplateCheck check) { Checks()[name] = std::move(check); }

// Expands the first "{a..b}" into one path per number, both ends included: "Car{1..3}" gives Car1,
// Car2 and Car3. A pattern without a brace comes back as its only path, while an empty list means
// the range is malformed. Leading zeros are not kept, so "{01..03}" also gives 1, 2 and 3.
std::vector<std::string> ExpandPath(std::string_view pattern) {
    const auto open = pattern.find('{');
    if (open == std::string_view::npos) return {std::string(pattern)};
    const auto close = pattern.find('}', open);
    const auto dots = pattern.find("..", open);
    if (close == std::string_view::npos || dots == std::string_view::npos || dots > close) return {};
    int a = 0, b = 0;
    const char* s = pattern.data();
    // Each number has to be read right up to its delimiter, so "{1x..3}" is refused. Descending
    // ranges are refused too, and the limit on b - a keeps a typing error from producing a huge
    // list.
    if (std::from_chars(s + open + 1, s + dots, a).ptr != s + dots ||
        std::from_chars(s + dots + 2, s + close, b).ptr != s + close || b < a || b - a > 10000)
        return {};
    std::vector<std::string> out;
    for (int i = a; i <= b; ++i)
        out.push_back(std::string(pattern.substr(0, open)) + std::to_string(i) +
                      std::string(pattern.substr(close + 1)));
    return out;
}

ContentCheckResult CheckContent(const std::string& indexFile) {
    (void)kLevelCheck;
    ContentCheckResult result;
    std::string text;
    if (!Resources::ReadText(indexFile, text)) {
        result.problems.push_back({"index", indexFile, "missing"});
        return result;
    }
    // Parsing without exceptions turns malformed text into a value that is not an object, so the
    // next test reports it.
    json index = json::parse(text, nullptr, false);
    if (!index.is_object() || !index.contains("resources") || !index["resources"].is_array()) {
        result.problems.push_back({"index", indexFile, "not an object with a \"resources\" list"});
        return result;
    }
    for (const json& entry : index["resources"]) {
        if (!entry.is_object() || !entry.contains("type") || !entry.contains("path") || !entry["type"].is_string() ||
            !entry["path"].is_string()) {
            // A bad entry is reported and skipped, so the remaining entries are still checked.
            result.problems.push_back({"index", indexFile, "an entry without \"type\" and \"path\": " + entry.dump()});
            continue;
        }
        const std::string type = entry["type"], pattern = entry["path"];
        const auto paths = ExpandPath(pattern);
        // The loop below has nothing to run over in this case, so the entry adds a problem but
        // doesn't count as checked.
        if (paths.empty()) result.problems.push_back({type, pattern, "malformed range in the path"});
        for (const std::string& path : paths) {
            std::vector<std::string> problems;
            if (type == "template")
                CheckTemplate(entry, path, problems);
            else if (type == "material")
                CheckMaterial(path, problems);
            else if (type == "texture")
                CheckLoads<engine::Texture>(path, problems);
            else if (type == "mesh")
                CheckLoads<engine::Mesh>(path, problems);
            else if (type == "audio")
                CheckLoads<engine::AudioClip>(path, problems);
            else if (type == "sprite")
                CheckLoads<engine::Sprite>(path, problems);
            else if (type == "text") {
                std::string t;
                if (!Resources::ReadText(path, t)) problems.push_back("missing");
            } else
                problems.push_back("unknown type");
            // Counts expanded paths, not index entries, and includes those that failed: "{1..5}"
            // adds 5.
            ++result.checked;
            for (auto& p : problems) result.problems.push_back({type, path, std::move(p)});
        }
    }
    return result;
}

}  // namespace game
