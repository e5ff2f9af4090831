// Field tables, typed operations, the component registry and path look-up: what the scene loader
// and scripted play build on.
#include "CoreFixture.h"
#include "FieldFixtures.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/FieldTable.h"
#include "engine/core/Resources.h"

#include <array>
#include <vector>

using namespace engine;
using namespace coretest;

namespace {

// The tree is Root/Dial/Needle with the gauge on Dial, so "@." in a gauge field means Dial. Each
// initialiser uses the member above it, which fixes the order of these declarations.
struct Fields : coretest::World {
    GameObject* root = GameObject::Create("Root");
    GameObject* dial = GameObject::Create("Dial", &root->transform());
    GameObject* needle = GameObject::Create("Needle", &dial->transform());
    Gauge* gauge = dial->AddComponent<Gauge>();
    // Runs before each test. The registry is global, so the same two names are registered again
    // every time within one process.
    void SetUp() override {
        ComponentRegistry::Global().Register<Gauge>("Gauge").Register<Knob>("Knob");
        Resources::Register<Pic>("Hud/gas", std::make_shared<Pic>(Pic{7}));
    }
    // Resources are global as well; clearing them keeps "Hud/gas" from reaching other tests.
    void TearDown() override { Resources::ResetForTests(); }
};

// Set returns an empty string on success and a message otherwise. The text read back is the normal
// form, which may differ from what was written: "1" for armed comes back as "true".
TEST_F(Fields, EveryKindReadsBackWhatTextSet) {
    struct Case {
        const char* field;
        const char* text;
        const char* readBack;
    };
    // All rows act on the same gauge in this order, so a later row for a field overwrites the
    // earlier one, as "null" does with the icon.
    const Case cases[] = {
        {"hitCount", "16", "16"},
        {"speed", "0.1", "0.1"},  // the shortest text of the float, not 0.10000000149011612
        {"armed", "1", "true"},
        {"armed", "false", "false"},
        {"label", " two words ", " two words "},  // texts are kept as written
        {"mode", "Fast", "Fast"},
        {"mode", "1", "Slow"},  // enums by number too
        {"offset", "1 2.5 -3", "[1.0,2.5,-3.0]"},
        {"offset", "(1, 2, 3)", "[1.0,2.0,3.0]"},
        {"tint", "[1, 0.5, 0]", "[1.0,0.5,0.0,1.0]"},  // alpha 1 when left out
        {"tilt", "0 90 0", "[0.0,90.0,0.0]"},
        {"icon", "Hud/gas", "Hud/gas"},
        {"icon", "null", "null"},
        {"screen", "@/Root", "@/Root"},
        {"needle", "Needle", "@/Root/Dial/Needle"},                               // '@' optional; head found anywhere
        {"marks", "@. Needle", "[\"@/Root/Dial\",\"@/Root/Dial/Needle\",null]"},  // a fixed list takes fewer
        {"peers", "[\"@/Root/Dial\"]", "[\"@/Root/Dial\"]"},
        {"openFromGame", "true", "true"},
        {"limit", "-4", "0.0"},  // through the setter
        {"enabled", "false", "false"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.text);
        EXPECT_EQ(FieldTable::Set(*gauge, c.field, c.text), "");
        EXPECT_EQ(FieldTable::Get(*gauge, c.field).value_or("<none>"), c.readBack);
    }
    // Checks the pointer itself, since matching text alone would not prove that the right object
    // is held. The entries "@. Needle" fill slots 0 and 1 and leave slot 2 null.
    EXPECT_EQ(gauge->marks[1], &needle->transform());
    EXPECT_TRUE(Gauge::openFromGame);
    EXPECT_FALSE(gauge->enabled);
    // The static outlives this fixture, so it goes back to its default for the tests that follow.
    Gauge::openFromGame = false;
}

// The message starts with class and field, and for a bad list entry also its index:
// "Gauge.marks/1" is the second entry.
TEST_F(Fields, BadValuesAreRefusedWithTheirReasonAndChangeNothing) {
    gauge->hitCount = 3;
    struct Case {
        const char* field;
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"nope", "1", "Gauge has no field 'nope'"},
        {"hitCount", "abc", "Gauge.hitCount: expected an integer"},
        {"hitCount", "1.5", "Gauge.hitCount: expected an integer"},
        {"hitCount", "99999999999", "Gauge.hitCount: 99999999999 is out of range -2147483648..2147483647"},
        {"armed", "yes", "Gauge.armed: expected true or false"},
        {"mode", "Turbo", "Gauge.mode: 'Turbo' is not one of Off, Slow, Fast"},
        {"mode", "3", "Gauge.mode: 3 is outside 0..2 (Off, Slow, Fast)"},
        {"offset", "1 2", "Gauge.offset: expected [x, y, z]"},
        {"icon", "Hud/none", "Gauge.icon: resource 'Hud/none' (Pic) not found"},
        {"screen", "@Nowhere/Else", "Gauge.screen: no object at '@Nowhere/Else'"},
        {"peers", "@/Root", "Gauge.peers/0: '/Root' has no Gauge"},
        {"marks", "@. @. @. @.", "Gauge.marks: the list has 4 entries; at most 3 fit"},
        {"marks", "@. @Ghost", "Gauge.marks/1: no object at '@Ghost'"},
        {"callCount", "3", "Gauge.callCount: the field is read-only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.text);
        EXPECT_EQ(FieldTable::Set(*gauge, c.field, c.text), c.error);
    }
    // Set to 3 before the loop, so a refused write that had stored 0 or a cut-off number would
    // show here.
    EXPECT_EQ(gauge->hitCount, 3);
    // In "@. @Ghost" the first entry is valid, yet it was not stored: a list is taken whole or not
    // at all.
    EXPECT_EQ(gauge->marks[0], nullptr);
}

TEST_F(Fields, TransformFieldsAreTheLocalPoseAndRectData) {
    Transform& t = needle->transform();
    EXPECT_EQ(FieldTable::Set(t, "position", "1 2 3"), "");
    EXPECT_EQ(FieldTable::Set(t, "rotation", "0 90 0"), "");
    EXPECT_EQ(FieldTable::Set(t, "sizeDelta", "200 120"), "");
    EXPECT_EQ(t.localPosition(), Vector3(1, 2, 3));
    // The angle is compared with a tolerance because turning it into a rotation and back can round
    // it.
    EXPECT_NEAR(t.localEulerAngles().y, 90.0f, 1e-3f);
    // Writing sizeDelta alone is enough for the transform to report a rect.
    EXPECT_TRUE(t.hasRect());
    EXPECT_EQ(t.rect().sizeDelta, Vector2(200, 120));
    // The key "pivot" is valid, but one unknown key is enough for the value to be refused, and the
    // message lists the accepted names.
    EXPECT_EQ(FieldTable::Set(t, "rect", R"({"pivot": [0, 1], "size": [1, 1]})"),
              "Transform.rect: unknown rect value 'size' (anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta)");
}

TEST_F(Fields, EventBindingsCallTypedOperations) {
    Knob* knob = root->AddComponent<Knob>();
    GameObject* tagged = GameObject::Create("Tagged");
    tagged->SetTag("GameManager");
    Gauge* other = tagged->AddComponent<Gauge>();
    FieldContext ctx;
    // The first two bindings lead to the gauge on Dial, the second without naming a class; the
    // third finds its object by tag and so reaches the other gauge.
    Json click = Json::parse(R"([
        {"target": "@Dial", "class": "Gauge", "op": "Select", "arg": 16},
        {"target": "@Dial", "op": "Say", "arg": "hi"},
        {"tag": "GameManager", "class": "Gauge", "op": "Reset"}])");
    EXPECT_EQ(FieldTable::SetJson(*knob, "onClick", click, ctx), "");
    Json slide = Json::parse(R"([{"target": "@/Root/Dial", "class": "Gauge", "op": "Volume"},
                                 {"target": "@/Root/Dial", "class": "Gauge", "op": "Mute"}])");
    EXPECT_EQ(FieldTable::SetJson(*knob, "onValueChanged", slide, ctx), "");
    knob->onClick.Invoke();
    // The one value is converted to what each operation takes: Volume gets 0.25 as a float, and
    // Mute gets true because it is not zero.
    knob->onValueChanged.Invoke(0.25f);  // no "arg": the slider's value
    EXPECT_EQ(gauge->calls, (std::vector<std::string>{"Select 16", "Say hi", "Volume 0.25", "Mute on"}));
    EXPECT_EQ(other->calls, std::vector<std::string>{"Reset"});
    // An event reads back as its number of listeners, here one for each of the three bindings.
    EXPECT_EQ(FieldTable::Get(*knob, "onClick"), "3");
}

// A wrong binding is reported by SetJson itself, with no Invoke needed, so a typing error shows up
// while the data is loaded.
TEST_F(Fields, BadBindingsFailWhenBoundNotWhenClicked) {
    Knob* knob = root->AddComponent<Knob>();
    struct Case {
        const char* binding;
        const char* error;
    };
    // A single object may stand in place of a list; its errors carry no index, while the last row,
    // a real list, names entry 1.
    const Case cases[] = {
        {R"({"target": "@Dial", "class": "Gauge", "op": "Launch"})", "Knob.onClick: Gauge has no operation 'Launch'"},
        {R"({"target": "@Dial", "class": "Gauge", "op": "Select", "arg": "x"})",
         "Knob.onClick: Gauge.Select: 'x' is not an integer (it takes int)"},
        {R"({"target": "@Dial", "class": "Radio", "op": "Reset"})", "Knob.onClick: unknown class 'Radio'"},
        {R"({"target": "@Ghost", "op": "Reset"})", "Knob.onClick: no object at '@Ghost'"},
        {R"({"target": "@Dial", "tag": "T", "op": "Reset"})",
         "Knob.onClick: a binding needs either \"target\" or \"tag\""},
        {R"([{"tag": "T", "op": "Reset"}, {"tag": "T", "opp": "Reset"}])",
         "Knob.onClick/1: unknown binding key 'opp' (target, tag, class, op, arg)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.binding);
        FieldContext ctx;
        EXPECT_EQ(FieldTable::SetJson(*knob, "onClick", Json::parse(c.binding), ctx), c.error);
    }
    // Nothing was added by any row, not even for the last one, where the error concerns only the
    // second entry.
    EXPECT_EQ(knob->onClick.listenerCount(), 0u);
}

// Call returns whether the operation is known, not whether it ran: "many" still gives true, but it
// logs an error and leaves no entry in calls.
TEST_F(Fields, TypedOperationsConvertTheirArgument) {
    const OperationTable& ops = gauge->Operations();
    EXPECT_TRUE(ops.Call(*gauge, "Select", std::string("16")));
    EXPECT_TRUE(ops.Call(*gauge, "Select", OperationArgument{2.0f}));
    EXPECT_TRUE(ops.Call(*gauge, "Volume", OperationArgument{3}));
    EXPECT_TRUE(ops.Call(*gauge, "Mute", std::string("0")));
    EXPECT_TRUE(ops.Call(*gauge, "Say", OperationArgument{1.5f}));
    EXPECT_TRUE(ops.Call(*gauge, "Reset", std::string("ignored")));
    EXPECT_TRUE(ops.Call(*gauge, "Select"));                       // no argument: 0
    EXPECT_TRUE(ops.Call(*gauge, "Select", std::string("many")));  // known, but nothing called
    EXPECT_FALSE(ops.Call(*gauge, "Launch"));
    // Eight calls returned true but only seven are listed, as "many" never reached Select. The
    // missing argument became 0, and Reset dropped the text it was given.
    EXPECT_EQ(gauge->calls, (std::vector<std::string>{"Select 16", "Select 2", "Volume 3", "Mute off", "Say 1.5",
                                                      "Reset", "Select 0"}));
    EXPECT_TRUE(log.Contains("'many' is not an integer"));
    EXPECT_EQ(ops.ArgumentOf("Volume"), ArgKind::Float);
    // Mute stands fourth in Gauge's own list but comes first here, so callers must not expect the
    // order in which operations were declared.
    EXPECT_EQ(ops.Names().front(), "Mute");
}

TEST_F(Fields, RegistryAddsAndFindsByName) {
    ComponentRegistry& r = ComponentRegistry::Global();
    GameObject* g = GameObject::Create("Fresh");
    Component* c = r.Add(*g, "Gauge");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(r.Get(*g, "Gauge"), c);
    EXPECT_EQ(r.NameOf(*c), "Gauge");
    EXPECT_EQ(r.Get(*g, "Transform"), &g->transform());
    // An object has its Transform from the start, so adding one by name gives null, just like the
    // unknown class below; Get, in contrast, does find it.
    EXPECT_EQ(r.Add(*g, "Transform"), nullptr);
    EXPECT_EQ(r.Add(*g, "Radio"), nullptr);
    // Kept in a variable because the search needs begin and end from the same container.
    auto names = r.Names();
    EXPECT_NE(std::find(names.begin(), names.end(), "Knob"), names.end());
}

TEST_F(Fields, PathHeadIsFoundAnywhereAndInactiveOnRequest) {
    GameObject::Create("HUD");  // a decoy without the child: it does not hide the one with it
    GameObject* canvas = GameObject::Create("Canvas");
    GameObject* hud = GameObject::Create("HUD", &canvas->transform());
    GameObject* oil = GameObject::Create("OilBar", &hud->transform());
    GameObject* bar = GameObject::Create("Bar", &oil->transform());
    GameObject* pause = GameObject::Create("PausePanel", &canvas->transform());
    pause->SetActive(false);
    // Two objects are named HUD. The search does not stop at the first match for the head but goes
    // on to the one under which the rest of the path exists.
    EXPECT_EQ(GameObject::FindByPath("HUD/OilBar/Bar"), bar);
    EXPECT_EQ(GameObject::FindByPath("/Canvas/HUD/OilBar"), oil);
    // A leading slash ties the head to a root. The HUD at the root is the decoy without an OilBar,
    // and the one that has it sits under Canvas.
    EXPECT_EQ(GameObject::FindByPath("/HUD/OilBar"), nullptr);  // HUD is no root
    EXPECT_EQ(GameObject::FindByPath("Bar"), bar);
    // The panel is inactive, so the plain search passes it over; the second argument includes such
    // objects.
    EXPECT_EQ(GameObject::FindByPath("PausePanel"), nullptr);
    EXPECT_EQ(GameObject::FindByPath("PausePanel", true), pause);
}

}  // namespace
