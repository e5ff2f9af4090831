// Component lifecycle: activation, enabling, Start timing, destruction, weak references.
#include "CoreFixture.h"

#include <stdexcept>

using namespace engine;
using coretest::Recorder;
using Strings = std::vector<std::string>;

namespace {

// The tests create objects in the coretest::World fixture, attach components that append
// "<id>.<hook>" strings to the shared calls list, step the engine through driver and compare the
// list with the expected order. Add is the shortcut that ties a Recorder to that list. Adding a
// component to an active object and changing an active or enabled flag log their hooks at once,
// while Start, Update and the destroy hooks need a frame. Tests therefore clear calls between
// phases, so that each comparison covers one phase.
struct Lifecycle : coretest::World {
    Recorder* Add(GameObject* g, const std::string& id) { return g->AddComponent<Recorder>(calls, id); }
};

/// Adds a component to its own object during its first Update.
class Spawner : public Recorder {
public:
    using Recorder::Recorder;
    void Update() override {
        Recorder::Update();
        // The flag limits this to one child; without it, each further Update would add another
        // "child" and blur the order being checked.
        if (!spawned_) {
            spawned_ = true;
            gameObject().AddComponent<Recorder>(out_, "child");
        }
    }

private:
    bool spawned_ = false;
};

/// A faulty component: its Update throws.
class Faulty : public Component {
public:
    // The text comes back at the end of the error that the first test expects, after the class,
    // the hook and the object name.
    void Update() override { throw std::runtime_error("index 7 out of range"); }
};

}  // namespace

TEST_F(Lifecycle, AnExceptionInAHookIsLoggedAndTheFrameGoesOn) {
    GameObject* g = GameObject::Create("bad");
    g->AddComponent<Faulty>();
    Add(GameObject::Create("good"), "good");
    // Two frames show that a throwing component stays in the loop: its Update is tried and logged
    // once per frame, hence the two errors.
    driver.RunFrames(2);
    EXPECT_EQ(coretest::Only(calls, "good.Update").size(), 2u);  // the others still run
    EXPECT_EQ(
        log.Count(LogLevel::Error, "Exception in (anonymous namespace)::Faulty.Update of 'bad': index 7 out of range"),
        2u);
}

TEST_F(Lifecycle, InactiveObjectsAwakeWhenFirstActivated) {
    GameObject* g = GameObject::Create("g");
    g->SetActive(false);
    // The object is switched off before the component is added; on an active object, Awake and
    // OnEnable would run inside Add.
    Add(g, "a");
    EXPECT_TRUE(calls.empty());  // nothing runs on an inactive object
    driver.RunFrame();
    EXPECT_TRUE(calls.empty());
    g->SetActive(true);
    EXPECT_EQ(calls, (Strings{"a.Awake", "a.OnEnable"}));
    calls.clear();
    driver.RunFrame();
    EXPECT_EQ(calls.front(), "a.Start");
}

TEST_F(Lifecycle, DeactivatingAParentDisablesTheTreeAndReactivatingEnablesIt) {
    GameObject* parent = GameObject::Create("parent");
    GameObject* child = GameObject::Create("child", &parent->transform());
    GameObject* hidden = GameObject::Create("hidden", &parent->transform());
    hidden->SetActive(false);
    Add(parent, "p");
    Add(child, "c");
    Add(hidden, "h");
    driver.RunFrame();
    calls.clear();

    parent->SetActive(false);
    // The exact list also proves that "h" is left out: its object was already off by its own flag,
    // so the parent's change makes no difference to it.
    EXPECT_EQ(calls, (Strings{"p.OnDisable", "c.OnDisable"}));
    EXPECT_FALSE(child->activeInHierarchy());
    // The object's own flag is kept apart from the state it gets through its parents, which is how
    // reactivating the parent knows to bring the child back.
    EXPECT_TRUE(child->activeSelf());
    calls.clear();
    driver.RunFrame();
    EXPECT_TRUE(calls.empty());  // no updates while inactive

    parent->SetActive(true);
    EXPECT_EQ(calls, (Strings{"p.OnEnable", "c.OnEnable"}));  // the hidden child stays asleep
    EXPECT_FALSE(hidden->activeInHierarchy());
}

TEST_F(Lifecycle, EnabledFlagDrivesOnEnableOnDisableAndDelaysStart) {
    GameObject* g = GameObject::Create("g");
    Recorder* r = Add(g, "a");
    r->enabled = false;
    // The first two entries come from Add; only a.OnDisable comes from the assignment, which calls
    // the hook immediately.
    EXPECT_EQ(calls, (Strings{"a.Awake", "a.OnEnable", "a.OnDisable"}));
    EXPECT_FALSE(r->enabled);
    calls.clear();
    driver.RunFrames(2);
    EXPECT_TRUE(calls.empty());  // disabled: no Start, no updates
    Recorder* other = Add(GameObject::Create("other"), "o");
    calls.clear();
    // Here the value read from the other component is true, so this line alone causes the single
    // a.OnEnable expected below.
    r->enabled = other->enabled;  // copies the value
    r->enabled = true;            // setting the same value again does nothing
    EXPECT_EQ(calls, (Strings{"a.OnEnable"}));
    driver.RunFrame();
    // The filter is needed because "o" is also new and runs its own hooks in this frame.
    EXPECT_EQ(coretest::Only(calls, "a.Start"), (Strings{"a.Start"}));
    EXPECT_TRUE(r->hasStarted());
}

TEST_F(Lifecycle, ComponentAddedDuringUpdateStartsBeforeItsFirstUpdate) {
    GameObject* g = GameObject::Create("g");
    g->AddComponent<Spawner>(calls, "s");
    driver.RunFrame();
    // The new component woke at once but neither updated nor late-updated in this frame.
    Strings frame1 = calls;
    EXPECT_NE(std::find(frame1.begin(), frame1.end(), "child.Awake"), frame1.end());
    EXPECT_EQ(std::find(frame1.begin(), frame1.end(), "child.Update"), frame1.end());
    EXPECT_EQ(std::find(frame1.begin(), frame1.end(), "child.LateUpdate"), frame1.end());
    calls.clear();
    driver.RunFrame();
    auto start = std::find(calls.begin(), calls.end(), "child.Start");
    auto update = std::find(calls.begin(), calls.end(), "child.Update");
    ASSERT_NE(start, calls.end());
    EXPECT_LT(start, update);
}

TEST_F(Lifecycle, DestroyTakesEffectAtTheEndOfTheFrameAndRefsReadNull) {
    GameObject* parent = GameObject::Create("parent");
    GameObject* child = GameObject::Create("child", &parent->transform());
    Add(parent, "p");
    Add(child, "c");
    driver.RunFrame();
    Ref<GameObject> pref(parent);
    Ref<Recorder> cref(child->GetComponent<Recorder>());
    calls.clear();

    Destroy(parent);
    EXPECT_FALSE(pref);  // at once for holders
    EXPECT_FALSE(cref);
    // The child cannot be found either, although only the parent was passed to Destroy: the mark
    // covers the whole tree.
    EXPECT_EQ(GameObject::Find("child"), nullptr);
    EXPECT_TRUE(calls.empty());  // the callbacks come at the end of the frame
    // Taken after Destroy but before the frame ends, the count still includes both objects, so the
    // sweep must lower it by exactly 2.
    std::size_t before = engine.objectCount();
    driver.RunFrame();
    EXPECT_EQ(calls, (Strings{"p.OnDisable", "p.OnDestroy", "c.OnDisable", "c.OnDestroy"}));
    EXPECT_EQ(engine.objectCount(), before - 2);
    Destroy(static_cast<GameObject*>(nullptr));  // ignored
}

TEST_F(Lifecycle, AChildGivenToADyingObjectDiesWithIt) {
    GameObject* parent = GameObject::Create("parent");
    Destroy(parent);
    // The parent's pointer still works here because the object is removed only at the end of the
    // frame. One object is created under it and the other is moved there, to cover both ways of
    // gaining a parent.
    GameObject* late = GameObject::Create("late", &parent->transform());
    Add(late, "late");
    GameObject* moved = GameObject::Create("moved");
    moved->transform().SetParent(&parent->transform());
    driver.RunFrame();
    EXPECT_EQ(coretest::Only(calls, "OnDestroy"), (Strings{"late.OnDestroy"}));
    // The moved object carries no Recorder, so this count is what shows that it went too.
    EXPECT_EQ(engine.objectCount(), 0u);
}

TEST_F(Lifecycle, DestroyAComponentKeepsTheObject) {
    GameObject* g = GameObject::Create("g");
    Recorder* a = Add(g, "a");
    Add(g, "b");
    Destroy(a);
    Destroy(&g->transform());  // refused with an error
    EXPECT_EQ(log.Count(LogLevel::Error, "Destroy: the Transform of 'g' cannot be removed; destroy the object instead"),
              1u);
    driver.RunFrame();
    EXPECT_EQ(coretest::Only(calls, "OnDestroy"), (Strings{"a.OnDestroy"}));
    ASSERT_EQ(g->GetComponents<Recorder>().size(), 1u);
    EXPECT_EQ(g->components().size(), 2u);  // Transform + b
}

TEST_F(Lifecycle, DelayedDestroyWaitsScaledTime) {
    GameObject* g = GameObject::Create("g");
    Ref<GameObject> ref(g);
    Destroy(g, 0.5f);
    // At 0.45 s the 0.5 s delay is still running; the next 0.1 s brings the total to 0.55 s and
    // past it.
    driver.RunSeconds(0.45);
    EXPECT_TRUE(ref);
    driver.RunSeconds(0.1);
    EXPECT_FALSE(ref);
}

TEST_F(Lifecycle, DestroyAllObjectsTakesThePersistentOnesToo) {
    auto* g = GameObject::Create("g");
    Add(g, "a");
    DontDestroyOnLoad(g);
    // No frame runs before the checks, so this call has to deliver OnDestroy and empty the engine
    // by itself.
    engine.DestroyAllObjects();
    EXPECT_EQ(coretest::Only(calls, "OnDestroy"), (Strings{"a.OnDestroy"}));
    EXPECT_EQ(engine.objectCount(), 0u);
}

TEST_F(Lifecycle, LayerOutsideRangeIsRefused) {
    GameObject* g = GameObject::Create("g");
    g->SetLayer(5);
    // 32 and -1 lie just outside the range 0 to 31. Each is refused with one error and leaves the
    // earlier 5 in place.
    g->SetLayer(32);
    g->SetLayer(-1);
    EXPECT_EQ(g->layer(), 5);
    EXPECT_EQ(log.CountAt(LogLevel::Error), 2u);
}
