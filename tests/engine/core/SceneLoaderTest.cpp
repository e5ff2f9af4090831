// Scene and template files: a file builds the same objects as the C++ set-up it stands for, every
// kind of error is one message naming the file and the JSON pointer, and no input crashes.
#include "CoreFixture.h"
#include "FieldFixtures.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Template.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <stdexcept>

using namespace engine;
using namespace coretest;

namespace {

// The tests feed JSON scenes and templates to SceneLoader and compare what comes out with objects
// made in code, or with exact error texts. Dump turns a tree into lines of text, so two trees can
// be compared after one of them has been destroyed. kPanelScene, kDialTemplate and
// BuildPanelByHand describe the same objects and have to be changed together. SetUp must register
// the classes and the picture before a load, because the files refer to them by name.
struct Loader : coretest::World {
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("rb-scene-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override {
        ComponentRegistry::Global().Register<Gauge>("Gauge").Register<Knob>("Knob");
        std::filesystem::create_directories(dir / "Scenes");
        std::filesystem::create_directories(dir / "UI");
        Resources::SetContentDir(dir);
        // The scene's "icon" field names this path, and the hand-built Gauge loads it as well, so
        // both point to the same picture.
        Resources::Register<Pic>("Hud/gas", std::make_shared<Pic>(Pic{7}));
    }
    void TearDown() override {
        Resources::ResetForTests();
        std::error_code ec;
        // The overload with an error code does not throw on a file system error, so a folder that
        // cannot be removed does not fail the test.
        std::filesystem::remove_all(dir, ec);
    }
    void Write(const std::string& file, const std::string& text) {
        // Binary mode writes the text byte for byte. The temporary stream closes at the end of
        // this statement, so the file is complete before anything loads it.
        std::ofstream(dir / file, std::ios::binary) << text;
        // Without this, a template rewritten under the same name could still be served from the
        // cache.
        Resources::ClearCache();
    }
    /// Every field of every component, as text, object by object in tree order.
    static std::vector<std::string> Dump(GameObject* root) {
        std::vector<std::string> out;
        // A stack of its own replaces recursion; the object on top is written out before its
        // children are pushed.
        std::vector<Transform*> stack{&root->transform()};
        while (!stack.empty()) {
            Transform* t = stack.back();
            stack.pop_back();
            GameObject& g = t->gameObject();
            // The line holds the object's own active flag, so children of an inactive parent still
            // show active=1.
            out.push_back(fields::ObjectPath(g) + " tag=" + g.tag() + " layer=" + std::to_string(g.layer()) +
                          " active=" + (g.activeSelf() ? "1" : "0"));
            for (const auto& c : g.components())
                for (const Field& f : c->Fields().fields())
                    out.push_back("  " + ComponentRegistry::Global().NameOf(*c) + "." + f.name + " = " +
                                  FieldTable::Get(*c, f.name).value_or("?"));
            // Children are pushed last to first so that the first is popped next. For children A
            // and B, B goes on before A, and A with its whole subtree is listed before B.
            for (auto it = t->children().rbegin(); it != t->children().rend(); ++it) stack.push_back(*it);
        }
        return out;
    }
};

// A reference starting with "@" is resolved from the object that holds the component: "@Needle" is
// the child and "@." is the Dial itself, as the hand-built version sets them.
constexpr const char* kDialTemplate = R"({
  "template": "UI/Dial",
  "root": { "name": "Dial", "rect": { "anchor": "top-right", "sizeDelta": [200, 120] },
    "components": [ { "class": "Gauge", "fields": { "label": "plain", "needle": "@Needle", "marks": ["@."] } } ],
    "children": [ { "name": "Needle", "components": [ { "class": "Knob" } ] } ] }
})";

// Several references in Screen point to objects that appear later in the file, so they can be
// resolved only after the whole tree exists. An override key without a path applies to the
// template's root, as Gauge.label does to Dial, while "Needle/Knob.onClick" goes to the child.
// "GameObject.tag" sets a property of the object itself, not of a component.
constexpr const char* kPanelScene = R"({
  "scene": "Panel",
  "objects": [
    { "name": "Screen", "tag": "GameManager", "layer": 5, "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
      "components": [ { "class": "Gauge", "fields": {
          "hitCount": 16, "speed": 0.5, "armed": true, "label": "速度", "mode": "Fast", "offset": [1, 2, 3],
          "tint": [1, 0.5, 0], "tilt": [10, 20, 0], "icon": "Hud/gas", "screen": "@Panel/Dial", "needle": "@/Panel/Dial/Needle",
          "marks": ["@Panel", "@Dial", "@Needle"], "peers": ["@Panel/Dial", "@."], "limit": 3 } } ] },
    { "name": "Panel", "active": false, "children": [
      { "template": "UI/Dial", "overrides": { "Gauge.label": "overridden", "Gauge.screen": "@Screen",
                                              "Needle/Knob.onClick": { "target": "@Screen", "class": "Gauge", "op": "Select", "arg": 4 },
                                              "Needle/GameObject.tag": "Finish" } } ] }
  ]
})";

/// The same objects, made in C++.
GameObject* BuildPanelByHand() {
    // The tree is built first and most fields are filled afterwards, because the references need
    // objects that are created further down.
    GameObject* screen = GameObject::Create("Screen");
    screen->SetTag("GameManager");
    screen->SetLayer(5);
    screen->transform().SetLocalPosition({1, 2, 3});
    screen->transform().SetLocalRotation(Quaternion::Euler(0, 90, 0));
    screen->transform().SetLocalScale({2, 2, 2});
    auto* g = screen->AddComponent<Gauge>();
    GameObject* panel = GameObject::Create("Panel");
    GameObject* dial = GameObject::Create("Dial", &panel->transform());
    // The file says only "anchor": "top-right"; in code that is both anchors and the pivot at (1,
    // 1).
    dial->transform().rect().anchorMin = {1, 1};
    dial->transform().rect().anchorMax = {1, 1};
    dial->transform().rect().pivot = {1, 1};
    dial->transform().rect().sizeDelta = {200, 120};
    auto* dg = dial->AddComponent<Gauge>();
    GameObject* needle = GameObject::Create("Needle", &dial->transform());
    needle->SetTag("Finish");
    auto* knob = needle->AddComponent<Knob>();
    g->hitCount = 16;
    g->speed = 0.5f;
    g->armed = true;
    g->label = "速度";
    g->mode = Gauge::Mode::Fast;
    g->offset = {1, 2, 3};
    // The file gives the tint three numbers, and the fourth, alpha, then counts as 1.
    g->tint = {1, 0.5f, 0, 1};
    g->tilt = Quaternion::Euler(10, 20, 0);
    g->icon = Resources::Load<Pic>("Hud/gas");
    g->screen = dial;
    g->needle = &needle->transform();
    g->marks = {&panel->transform(), &dial->transform(), &needle->transform()};
    g->peers = {Ref<Gauge>(dg), Ref<Gauge>(g)};
    // The limit goes through a setter here, while the file sets it like an ordinary field named
    // "limit".
    g->SetLimit(3);
    dg->label = "overridden";
    dg->needle = &needle->transform();
    // This relies on marks already having an element when the Gauge is made, since nothing in this
    // function adds one.
    dg->marks[0] = &dial->transform();
    dg->screen = screen;
    // An empty listener is enough: the dumps are expected to match although the file binds Select
    // here, so the text does not depend on what a listener calls.
    knob->onClick.AddListener([] {});
    // Done last, so the components below have already woken. Only Panel's own flag changes; Dial
    // and Needle keep theirs.
    panel->SetActive(false);
    return screen;
}

TEST_F(Loader, AFileBuildsTheSameObjectsAsTheCodeItStandsFor) {
    // The scene names the template by "UI/Dial", so its file has to exist before the scene is
    // loaded.
    Write("UI/Dial.template.json", kDialTemplate);
    SceneLoader::Result r = SceneLoader::LoadSceneText(kPanelScene, "Scenes/Panel.scene.json");
    ASSERT_TRUE(r.ok()) << r.errors.front();
    ASSERT_EQ(r.roots.size(), 2u);
    // Screen, Panel, Dial and Needle: objects that come from a template are counted too.
    EXPECT_EQ(r.objects, 4u);
    // The dumps are taken now because the objects are destroyed before the second set is built.
    std::vector<std::string> loaded = Dump(r.roots[0]), loadedPanel = Dump(r.roots[1]);
    for (GameObject* g : r.roots) Destroy(g);
    // A destroy is completed at the end of a frame; running one removes the loaded objects before
    // their doubles with the same names and paths appear.
    driver.RunFrames(1);
    GameObject* screen = BuildPanelByHand();
    EXPECT_EQ(loaded, Dump(screen));
    // Panel is inactive and is not returned by the builder, so it is fetched by path with the flag
    // that lets inactive objects be found.
    EXPECT_EQ(loadedPanel, Dump(GameObject::FindByPath("/Panel", true)));
}

TEST_F(Loader, AWrittenTreeLoadsBackAsTheSameObjects) {
    GameObject* screen = BuildPanelByHand();
    GameObject* panel = GameObject::FindByPath("/Panel", true);
    Json scene = {{"scene", "Copy"}, {"objects", {SceneLoader::WriteNode(*screen), SceneLoader::WriteNode(*panel)}}};
    auto withoutEvents = [](std::vector<std::string> lines) {
        // Events hold code: never written. Rotations are written as Euler angles, which read back
        // within a few millionths of a degree: compare numbers to four decimals.
        std::erase_if(lines, [](const std::string& l) { return l.find(".onClick = ") != std::string::npos; });
        // Only numbers with a decimal point match, so whole numbers such as layer=5 are left as
        // they are.
        static const std::regex number(R"(-?\d+\.\d+)");
        for (std::string& l : lines) {
            std::string out;
            auto end = std::sregex_iterator();
            std::size_t last = 0;
            for (auto it = std::sregex_iterator(l.begin(), l.end(), number); it != end; ++it) {
                // Copies the text between the previous number and this one unchanged; last marks
                // where the previous number ended.
                out += l.substr(last, static_cast<std::size_t>(it->position()) - last);
                // A value such as 89.999998 becomes 90.0000 and so equals a 90.0 on the other
                // side. Adding 0.0 turns a negative zero into a plain one, which would otherwise
                // print as -0.0000.
                out += fmt::format("{:.4f}", std::stod(it->str()) + 0.0);
                last = static_cast<std::size_t>(it->position() + it->length());
            }
            // Adds what follows the last number; a line without numbers has last at 0 and comes
            // back whole.
            l = out + l.substr(last);
        }
        return lines;
    };
    // Both sides of the later comparison go through the same rounding, and these texts must be
    // made before the originals are destroyed.
    std::vector<std::string> built = withoutEvents(Dump(screen)), builtPanel = withoutEvents(Dump(panel));
    Destroy(screen);
    Destroy(panel);
    driver.RunFrames(1);
    // The tree is turned into text and parsed again, so the test covers the written JSON and not
    // just the values in memory.
    SceneLoader::Result r = SceneLoader::LoadSceneText(scene.dump(), "Scenes/Copy.scene.json");
    ASSERT_TRUE(r.ok()) << r.errors.front();
    ASSERT_EQ(r.roots.size(), 2u);
    EXPECT_EQ(withoutEvents(Dump(r.roots[0])), built);
    EXPECT_EQ(withoutEvents(Dump(r.roots[1])), builtPanel);
}

TEST_F(Loader, ReferencesAndBindingsAreInPlaceBeforeAwake) {
    Write("UI/Dial.template.json", kDialTemplate);
    SceneLoader::Result r = SceneLoader::LoadSceneText(kPanelScene, "Scenes/Panel.scene.json");
    ASSERT_TRUE(r.ok());
    auto* screenGauge = r.roots[0]->GetComponent<Gauge>();
    EXPECT_TRUE(screenGauge->sawScreenAtAwake);  // "screen" points forward in the file
    GameObject* needle = GameObject::FindByPath("Panel/Dial/Needle", true);
    // The override bound this event to Select on Screen's Gauge with the argument 4, so the call
    // is recorded there and not on the Needle that holds the Knob.
    needle->GetComponent<Knob>()->onClick.Invoke();
    EXPECT_EQ(screenGauge->calls, std::vector<std::string>{"Select 4"});
}

TEST_F(Loader, ScenesAndTemplatesLoadFromTheirFilesByName) {
    Write("UI/Dial.template.json", kDialTemplate);
    Write("Scenes/Panel.scene.json", kPanelScene);
    // The scene's name alone is enough: "Panel" leads to Scenes/Panel.scene.json, just as
    // "UI/Dial" below leads to UI/Dial.template.json.
    ASSERT_TRUE(SceneManager::HasScene("Panel"));
    EXPECT_TRUE(SceneManager::LoadScene("Panel"));
    driver.RunFrames(1);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Panel");
    ASSERT_NE(GameObject::Find("Screen"), nullptr);

    auto templ = Resources::Load<Template>("UI/Dial");
    ASSERT_NE(templ, nullptr);
    // Both instances come from one Template. Were its references resolved once and shared, the
    // second dial would hold the first one's needle.
    GameObject* a = Instantiate(templ, {5, 0, 0}, Quaternion::identity());
    GameObject* b = Instantiate(templ);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->transform().position(), Vector3(5, 0, 0));
    // Each instance's references point inside itself.
    EXPECT_EQ(a->GetComponent<Gauge>()->needle.get(), a->transform().Find("Needle"));
    EXPECT_EQ(b->GetComponent<Gauge>()->needle.get(), b->transform().Find("Needle"));
    EXPECT_EQ(Resources::TryLoad<Template>("UI/Missing"), nullptr);
}

TEST_F(Loader, EachKindOfErrorIsOneMessageWithFileAndPointer) {
    Write("UI/Dial.template.json", kDialTemplate);
    // The root uses the template being defined, so expanding it would go on without end unless the
    // loader notices the repeat.
    Write("UI/Loop.template.json", R"({"template": "UI/Loop", "root": {"template": "UI/Loop"}})");
    // The exception's text must turn up after "failed:" in the message for the hook case.
    SceneLoader::RegisterHook("test.fails", [](GameObject&, const Json&) { throw std::runtime_error("no terrain"); });
    struct Case {
        const char* text;
        const char* error;
    };
    // Each text holds a single mistake, since the loop expects exactly one error. Pointers count
    // from 0, so marks/1 is the second mark, and a slash inside a key is written as ~1:
    // "Hand/Gauge.label" becomes Hand~1Gauge.label. An object without a name appears as
    // GameObject. The last case includes the JSON library's own wording and depends on it.
    const Case cases[] = {
        {R"({"objects": [{"name": 5}]})", "/objects/0/name: expected a name (a string)"},
        {R"({"objects": [{"nme": "A"}]})", "/objects/0/nme: unknown key 'nme' (name, tag, layer, active, position, "
                                           "rotation, scale, rect, components, children, "
                                           "template, overrides, hook, args)"},
        {R"({"objects": [{"layer": 40}]})", "/objects/0/layer: expected a layer 0..31"},
        {R"({"objects": [{"position": [1, 2]}]})", "/objects/0/position: expected [x, y, z]"},
        {R"({"objects": [{"rect": {"anchor": "middle"}}]})",
         "/objects/0/rect/anchor: expected one of top-left, top, top-right, left, center, right, bottom-left, bottom, "
         "bottom-right, stretch"},
        {R"({"objects": [{"components": [{"class": "Radio"}]}]})",
         "/objects/0/components/0/class: unknown class 'Radio'"},
        {R"({"objects": [{"components": [{"class": "Gauge", "fields": {"sped": 1}}]}]})",
         "/objects/0/components/0/fields/sped: unknown field 'sped' of Gauge"},
        {R"({"objects": [{"components": [{"class": "Gauge", "fields": {"speed": "fast"}}]}]})",
         "/objects/0/components/0/fields/speed: expected a number"},
        {R"({"objects": [{"components": [{"class": "Gauge", "fields": {"marks": ["@.", "@Nowhere"]}}]}]})",
         "/objects/0/components/0/fields/marks/1: no object at '@Nowhere'"},
        {R"({"objects": [{"components": [{"class": "Knob", "fields": {"onClick": [{"target": "@.", "op": "Fly"}]}}]}]})",
         "/objects/0/components/0/fields/onClick/0: no component of '/GameObject' has an operation 'Fly'"},
        {R"({"objects": [{"template": "UI/Nope"}]})", "/objects/0/template: unknown template 'UI/Nope'"},
        {R"({"objects": [{"template": "UI/Dial", "overrides": {"Gauge.nope": 1}}]})",
         "/objects/0/overrides/Gauge.nope: unknown field 'nope' of Gauge"},
        {R"({"objects": [{"template": "UI/Dial", "overrides": {"Hand/Gauge.label": "x"}}]})",
         "/objects/0/overrides/Hand~1Gauge.label: no child 'Hand' under 'Dial'"},
        {R"({"objects": [{"template": "UI/Loop"}]})",
         "UI/Loop.template.json: /root/template: template 'UI/Loop' contains itself"},
        {R"({"objects": [{"hook": "test.none"}]})", "/objects/0/hook: unknown hook 'test.none'"},
        {R"({"objects": [{"hook": "test.fails"}]})", "/objects/0/hook: hook 'test.fails' failed: no terrain"},
        {R"({"objects": {}})", "/objects: expected a list of objects"},
        {R"({"objects": [], "extra": 1})", "/extra: unknown key 'extra' (scene, objects)"},
        {R"([1, 2])", "/: expected a scene {\"scene\": …, \"objects\": […]}"},
        {R"({"objects": [)",
         "/: not valid JSON: [json.exception.parse_error.101] parse error at line 1, column 14: "
         "syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SceneLoader::Result r = SceneLoader::LoadSceneText(c.text, "Scenes/Bad.scene.json");
        // An ASSERT, because errors[0] is read below and must exist.
        ASSERT_EQ(r.errors.size(), 1u);
        std::string expected = c.error;
        // The table leaves out the scene's file name, which is added here. The looping template is
        // the exception: its error lies in the template's file, so its text already begins with
        // "UI/".
        if (!expected.starts_with("UI/")) expected = "Scenes/Bad.scene.json: " + expected;
        EXPECT_EQ(r.errors[0], expected);
        EXPECT_TRUE(log.Contains(LogLevel::Error, expected));
    }
}

TEST_F(Loader, TheRestOfAFileLoadsPastAnError) {
    SceneLoader::Result r = SceneLoader::LoadSceneText(
        R"({"objects": [{"name": "A", "components": [{"class": "Gauge", "fields": {"hitCount": "x", "speed": 2}}]},
                        {"name": "B"}]})",
        "Scenes/Half.scene.json");
    EXPECT_EQ(r.errors.size(), 1u);
    ASSERT_EQ(r.roots.size(), 2u);
    // The bad hitCount comes before speed in the same component, so this shows that the remaining
    // fields are still applied, not only the next object.
    EXPECT_EQ(r.roots[0]->GetComponent<Gauge>()->speed, 2.0f);
}

TEST_F(Loader, LimitsStopRunawayFiles) {
    std::string deep = R"({"objects": [)";
    // Builds 100 objects, each the only child of the one before; the second loop closes them
    // again, and the last line closes the outer list.
    for (int i = 0; i < 100; ++i) deep += R"({"children": [)";
    for (int i = 0; i < 100; ++i) deep += "]}";
    deep += "]}";
    SceneLoader::Result r = SceneLoader::LoadSceneText(deep, "Scenes/Deep.scene.json");
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_NE(r.errors[0].find("objects nested deeper than 64"), std::string::npos);
    // Levels 1 to 64 are built and the 65th is refused. The levels below it are not visited, which
    // is why there is one error and not 36.
    EXPECT_EQ(r.objects, 64u);

    // A copy, because limits() gives access to settings shared by later loads; they must be put
    // back before other tests run.
    SceneLoader::Limits saved = SceneLoader::limits();
    SceneLoader::limits().maxFileBytes = 64;
    // The file is 13 + 100 + 2 = 115 bytes, over the limit of 64. The padding is only spaces, so
    // the JSON is valid and size is the sole reason to refuse it.
    Write("Scenes/Big.scene.json", std::string(R"({"objects": [)") + std::string(100, ' ') + "]}");
    r = SceneLoader::LoadScene("Scenes/Big.scene.json");
    EXPECT_EQ(r.errors,
              std::vector<std::string>{"Scenes/Big.scene.json: /: the file is larger than the limit of 64 bytes"});
    SceneLoader::limits() = saved;
    // A path that leads out of the content directory gets the same message as a file that does not
    // exist.
    r = SceneLoader::LoadScene("../outside.scene.json");
    EXPECT_EQ(r.errors, std::vector<std::string>{"../outside.scene.json: /: no such file under the content directory"});
}

}  // namespace
