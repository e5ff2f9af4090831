// The frame order and the component lifecycle, seen by a probe that records its hooks.
#include "CoreFixture.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/platform/HeadlessDriver.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace engine;
using coretest::Only;

namespace {

std::vector<std::string> g_log;

/// The fixture's recorder, writing to g_log, with the overlay hook as well.
class Probe : public coretest::Recorder {
public:
    explicit Probe(std::string id = "p") : Recorder(g_log, std::move(id)) {}
    void OnGUI() override { Rec("OnGUI"); }
};

/// Records where the systems' hooks fall in the frame.
class ProbeSystem : public EngineSystem {
public:
    explicit ProbeSystem(std::string id) : id_(std::move(id)) {}
    void BeginFrame() override { g_log.push_back(id_ + ".BeginFrame"); }
    void FixedStep(float) override { g_log.push_back(id_ + ".FixedStep"); }
    void AfterFixedStep() override { g_log.push_back(id_ + ".AfterFixedStep"); }
    void AfterFixedSteps() override { g_log.push_back(id_ + ".AfterFixedSteps"); }
    void BeforeUpdate() override { g_log.push_back(id_ + ".BeforeUpdate"); }
    void Render() override { g_log.push_back(id_ + ".Render"); }
    void EndFrame() override { g_log.push_back(id_ + ".EndFrame"); }

private:
    std::string id_;
};

struct FrameOrder : ::testing::Test {
    void SetUp() override { g_log.clear(); }
    Engine engine;
    // 0.02 s frames: exactly one fixed step per frame.
    HeadlessDriver driver{engine, 0.02};
};

}  // namespace

TEST_F(FrameOrder, HooksRunInTheDocumentedOrder) {
    ProbeSystem render("render"), overlay("overlay");
    engine.AddSystem(overlay, 250);
    engine.AddSystem(render, 0);
    GameObject::Create("probe")->AddComponent<Probe>();
    EXPECT_EQ(g_log, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));  // before AddComponent returns
    g_log.clear();
    driver.RunFrame();
    std::vector<std::string> first = {
        "render.BeginFrame",
        "overlay.BeginFrame",  // 1
        "p.Start",             // 2
        "p.FixedUpdate",
        "render.FixedStep",
        "overlay.FixedStep",  // 3: one step
        "render.AfterFixedStep",
        "overlay.AfterFixedStep",
        "render.AfterFixedSteps",
        "overlay.AfterFixedSteps",
        "render.BeforeUpdate",
        "overlay.BeforeUpdate",
        "p.Update",      // 4
        "p.LateUpdate",  // 5
        "render.Render",
        "p.OnGUI",
        "overlay.Render",  // 6
        "render.EndFrame",
        "overlay.EndFrame",  // 7
    };
    EXPECT_EQ(g_log, first);
    g_log.clear();
    driver.RunFrame();
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "p.Start"), 0);  // once only
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "p.Update"), 1);
    // A system added later at an order already taken runs after the earlier ones.
    ProbeSystem ui("ui"), ui2("ui2");
    engine.AddSystem(ui2, 100);
    engine.AddSystem(ui, 100);
    g_log.clear();
    driver.RunFrame();
    auto at = [&](const char* s) { return std::find(g_log.begin(), g_log.end(), s) - g_log.begin(); };
    EXPECT_LT(at("render.Render"), at("ui2.Render"));
    EXPECT_LT(at("ui2.Render"), at("ui.Render"));
    EXPECT_LT(at("ui.Render"), at("p.OnGUI"));
}

TEST_F(FrameOrder, WithoutADueStepTheLoopStillSignalsTheEndOfTheFixedSteps) {
    ProbeSystem physics("physics");
    engine.AddSystem(physics, 0);
    driver.SetFrameTime(0.005);  // four frames per fixed step
    driver.RunFrame();
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "physics.FixedStep"), 0);
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "physics.AfterFixedSteps"), 1);
}

TEST(FixedSteps, FollowTheTimeScaleAndTheFrameCap) {
    struct Row {
        float scale;
        double frameTime;
        int frames;
        std::int64_t steps;
    } rows[] = {
        {1.0f, 1.0 / 60.0, 600, 500},  // 10 s of 60 Hz frames: 500 steps of 0.02 s
        {1.0f, 1.0 / 60.0, 6000, 5000},
        {0.01f, 1.0 / 60.0, 6000, 50},  // a hundred times rarer: 100 s real = 1 s of game time
        {1.0f, 0.5, 4, 66},             // frames capped at 1/3 s: 4/3 s of game time
        {0.0f, 1.0 / 60.0, 100, 0},     // paused: no steps at all
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "scale " << r.scale << " frame " << r.frameTime);
        Engine engine;
        HeadlessDriver driver(engine, r.frameTime);
        Time::SetTimeScale(r.scale);
        driver.RunFrames(r.frames);
        // 0.01 is not exact in binary: the last step may fall one frame after the run.
        EXPECT_NEAR(static_cast<double>(engine.fixedSteps()), static_cast<double>(r.steps), r.scale < 1.0f ? 1.0 : 0.0);
        EXPECT_NEAR(Time::realtimeSinceStartupAsDouble(), r.frames * r.frameTime, 1e-6);
        EXPECT_NEAR(Time::timeAsDouble(), r.frames * std::min(r.frameTime, 1.0 / 3.0) * r.scale, 1e-5);
    }
}

namespace {

class Stepper : public Component {
public:
    explicit Stepper(std::string id) : id_(std::move(id)) {}
    void FixedUpdate() override { g_log.push_back(id_); }

private:
    std::string id_;
};
/// Inherits its FixedUpdate from Stepper.
class InheritedStepper : public Stepper {
public:
    using Stepper::Stepper;
    void Update() override {}
};
class NoStep : public Component {
public:
    void Update() override {}
};

}  // namespace

// The fixed-step loop visits only components with a FixedUpdate of their own or inherited, in
// creation order, before and after others are destroyed between them.
TEST_F(FrameOrder, FixedUpdateReachesEveryStepperInCreationOrder) {
    static_assert(DeclaresFixedUpdate<Stepper>::value && DeclaresFixedUpdate<InheritedStepper>::value);
    static_assert(!DeclaresFixedUpdate<NoStep>::value);
    auto* a = GameObject::Create("a");
    a->AddComponent<NoStep>();
    a->AddComponent<Stepper>("a1");
    auto* b = GameObject::Create("b");
    b->AddComponent<InheritedStepper>("b1");
    b->AddComponent<NoStep>();
    auto* c = GameObject::Create("c");
    c->AddComponent<Stepper>("c1");
    driver.RunFrame();
    EXPECT_EQ(g_log, (std::vector<std::string>{"a1", "b1", "c1"}));
    Destroy(b);
    driver.RunFrame();
    g_log.clear();
    GameObject::Create("d")->AddComponent<Stepper>("d1");
    driver.RunFrame();
    EXPECT_EQ(g_log, (std::vector<std::string>{"a1", "c1", "d1"}));
}

namespace {

class Hooked : public Component {
public:
    explicit Hooked(std::string id) : id_(std::move(id)) {}
    void Update() override { g_log.push_back(id_ + ".Update"); }
    void LateUpdate() override { g_log.push_back(id_ + ".LateUpdate"); }
    void OnGUI() override { g_log.push_back(id_ + ".OnGUI"); }

protected:
    std::string id_;
};
/// Inherits all three hooks from Hooked.
class InheritedHooks : public Hooked {
public:
    using Hooked::Hooked;
};
/// Only a late update of its own.
class LateOnly : public Component {
public:
    void LateUpdate() override { g_log.push_back("late"); }
};

}  // namespace

// Update, LateUpdate and OnGUI likewise visit only components with their own or an inherited
// hook, in creation order, and forget destroyed ones.
TEST_F(FrameOrder, UpdateLateUpdateAndOnGuiReachEveryComponentThatHasThem) {
    static_assert(DeclaresUpdate<InheritedHooks>::value && DeclaresLateUpdate<InheritedHooks>::value &&
                  DeclaresOnGUI<InheritedHooks>::value);
    static_assert(!DeclaresUpdate<LateOnly>::value && DeclaresLateUpdate<LateOnly>::value &&
                  !DeclaresOnGUI<LateOnly>::value && !DeclaresUpdate<Stepper>::value);
    auto* a = GameObject::Create("a");
    a->AddComponent<Stepper>("s");
    a->AddComponent<Hooked>("a");
    auto* b = GameObject::Create("b");
    b->AddComponent<LateOnly>();
    b->AddComponent<InheritedHooks>("b");
    driver.RunFrame();
    g_log.clear();
    driver.RunFrame();
    EXPECT_EQ(g_log, (std::vector<std::string>{"s", "a.Update", "b.Update", "a.LateUpdate", "late", "b.LateUpdate",
                                               "a.OnGUI", "b.OnGUI"}));
    Destroy(a);
    driver.RunFrame();
    g_log.clear();
    driver.RunFrame();
    EXPECT_EQ(g_log, (std::vector<std::string>{"b.Update", "late", "b.LateUpdate", "b.OnGUI"}));
}

namespace {

/// In its FixedUpdate and its Update, logs its id, then calls `act` until it returns true.
class Switcher : public Component {
public:
    Switcher(std::string id, std::function<bool()> act) : id_(std::move(id)), act_(std::move(act)) {}
    void FixedUpdate() override { Step(".FixedUpdate"); }
    void Update() override { Step(".Update"); }

private:
    void Step(const char* hook) {
        g_log.push_back(id_ + hook);
        if (act_ && act_()) act_ = nullptr;
    }
    std::string id_;
    std::function<bool()> act_;
};

/// Logs "<id>.FixedUpdate" as well as what a Hooked logs.
class Target : public Hooked {
public:
    using Hooked::Hooked;
    void FixedUpdate() override { g_log.push_back(id_ + ".FixedUpdate"); }
};

}  // namespace

// The loops decide at each component's turn: what an earlier component of the same loop changes
// (the enabled flag, the object's or a parent's active flag, a destroy) holds for a component
// after it in that same loop and in the next frame.
TEST(FrameOrderLoops, AChangeMadeDuringALoopHoldsForTheComponentsAfterIt) {
    using Act = std::function<void(GameObject & parent, GameObject & object, Target & target)>;
    struct Case {
        const char* what;
        Act act;
        bool calledAfter;  // the target, later in that loop and in the next frame
        Act before;        // after everything started, before the loop
    };
    const Case cases[] = {
        {"disabled", [](GameObject&, GameObject&, Target& t) { t.enabled = false; }, false, nullptr},
        {"its object deactivated", [](GameObject&, GameObject& o, Target&) { o.SetActive(false); }, false, nullptr},
        {"its parent deactivated", [](GameObject& p, GameObject&, Target&) { p.SetActive(false); }, false, nullptr},
        {"destroyed", [](GameObject&, GameObject&, Target& t) { Destroy(&t); }, false, nullptr},
        {"its object destroyed", [](GameObject&, GameObject& o, Target&) { Destroy(&o); }, false, nullptr},
        {"moved under an inactive object",
         [](GameObject&, GameObject& o, Target&) {
             auto* hidden = GameObject::Create("hidden");
             hidden->SetActive(false);
             o.transform().SetParent(&hidden->transform());
         },
         false, nullptr},
        {"disabled and enabled again",
         [](GameObject&, GameObject&, Target& t) {
             t.enabled = false;
             t.enabled = true;
         },
         true, nullptr},
        {"enabled", [](GameObject&, GameObject&, Target& t) { t.enabled = true; }, true,
         [](GameObject&, GameObject&, Target& t) { t.enabled = false; }},
        {"its object activated", [](GameObject&, GameObject& o, Target&) { o.SetActive(true); }, true,
         [](GameObject&, GameObject& o, Target&) { o.SetActive(false); }},
    };
    for (const bool inFixedStep : {true, false}) {
        for (const Case& c : cases) {
            const std::string hook = inFixedStep ? ".FixedUpdate" : ".Update";
            SCOPED_TRACE(c.what + hook);
            g_log.clear();
            Engine world;
            HeadlessDriver run{world, 0.02};  // one fixed step per frame
            bool armed = false;
            GameObject* parent = nullptr;
            GameObject* object = nullptr;
            Target* target = nullptr;
            GameObject::Create("switch")->AddComponent<Switcher>("s", [&] {
                if (armed && inFixedStep == Time::inFixedTimeStep()) {
                    c.act(*parent, *object, *target);
                    return true;
                }
                return false;
            });
            parent = GameObject::Create("parent");
            object = GameObject::Create("object", &parent->transform());
            target = object->AddComponent<Target>("target");
            run.RunFrame();  // everything starts
            if (c.before) c.before(*parent, *object, *target);
            armed = true;
            g_log.clear();
            run.RunFrames(2);
            std::vector<std::string> expected;
            for (int frame = 0; frame < 2; ++frame) {
                expected.push_back("s" + hook);
                if (c.calledAfter) expected.push_back("target" + hook);
            }
            EXPECT_EQ(Only(g_log, hook), expected);
        }
    }
}
