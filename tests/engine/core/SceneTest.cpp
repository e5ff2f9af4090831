// Scene loads: what is destroyed, what survives, when the change happens, and bad names.
#include "CoreFixture.h"

#include "engine/core/SceneManager.h"

using namespace engine;
using coretest::Recorder;
using Strings = std::vector<std::string>;

namespace {

/// A class-wide value, as game classes keep them (a singleton instance, a once-per-process flag).
class Keeper : public Component {
public:
    static int s_loads;
    static Ref<Keeper> s_instance;
    void Awake() override {
        ++s_loads;
        // The second copy of a persistent object arriving with a new scene removes itself.
        if (s_instance) {
            Destroy(&gameObject());
            return;
        }
        s_instance = this;
        DontDestroyOnLoad(&gameObject());
    }
};
int Keeper::s_loads = 0;
Ref<Keeper> Keeper::s_instance;

/// Sees the whole scene in Awake: the builder has finished before any Awake runs.
class SeesSibling : public Component {
public:
    void Awake() override { sawSibling = GameObject::Find("built second") != nullptr; }
    bool sawSibling = false;
};

struct Scenes : coretest::World {
    void SetUp() override {
        Keeper::s_loads = 0;
        Keeper::s_instance.reset();
        SceneManager::RegisterScene("A", [this] {
            GameObject::Create("a object")->AddComponent<Recorder>(calls, "a");
            GameObject::Create("keeper")->AddComponent<Keeper>();
        });
        SceneManager::RegisterScene("B", [this] {
            GameObject::Create("b object")->AddComponent<Recorder>(calls, "b");
            GameObject::Create("keeper")->AddComponent<Keeper>();
            GameObject::Create("built first")->AddComponent<SeesSibling>();
            GameObject::Create("built second");
        });
    }
};

}  // namespace

TEST_F(Scenes, LoadTakesEffectNextFrameAndKeepsOnlyPersistentObjects) {
    SceneManager::LoadScene("A");
    EXPECT_EQ(GameObject::Find("a object"), nullptr);  // not before the next frame
    driver.RunFrame();
    ASSERT_NE(GameObject::Find("a object"), nullptr);
    GameObject* persistent = GameObject::Create("persistent");
    GameObject* persistentChild = GameObject::Create("persistent child", &persistent->transform());
    persistent->AddComponent<Recorder>(calls, "p");
    DontDestroyOnLoad(persistent);
    GameObject::Create("loose")->AddComponent<Recorder>(calls, "loose");
    driver.RunFrame();
    calls.clear();

    SceneManager::LoadScene("B");
    driver.RunFrame();
    // The old scene's objects got OnDisable and OnDestroy before the new scene woke.
    Strings expected = {"a.OnDisable", "a.OnDestroy", "loose.OnDisable", "loose.OnDestroy",
                        "b.Awake",     "b.OnEnable",  "b.Start"};
    Strings lifecycle;
    for (const auto& c : calls)
        if (c.find("Update") == std::string::npos) lifecycle.push_back(c);
    EXPECT_EQ(lifecycle, expected);
    EXPECT_EQ(GameObject::Find("a object"), nullptr);
    EXPECT_EQ(GameObject::Find("loose"), nullptr);
    EXPECT_EQ(GameObject::Find("persistent"), persistent);
    EXPECT_EQ(GameObject::Find("persistent/persistent child"), persistentChild);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "B");

    // The class-wide instance survived; the second keeper of scene B removed itself.
    EXPECT_EQ(Keeper::s_loads, 2);
    ASSERT_TRUE(Keeper::s_instance);
    driver.RunFrame();
    int keepers = 0;
    for (GameObject* g : GameObject::AllObjects(true))
        if (g->name() == "keeper") ++keepers;
    EXPECT_EQ(keepers, 1);
}

TEST_F(Scenes, AwakeRunsAfterTheWholeBuilder) {
    SceneManager::LoadScene("B");
    driver.RunFrame();
    auto* s = GameObject::Find("built first")->GetComponent<SeesSibling>();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->sawSibling);
}

TEST_F(Scenes, AsyncLoadReportsProgressThenChanges) {
    SceneManager::LoadScene("A");
    driver.RunFrame();
    auto op = SceneManager::LoadSceneAsync("B");
    EXPECT_FLOAT_EQ(op->progress(), 0.0f);
    EXPECT_FALSE(op->isDone());
    op->allowSceneActivation = false;
    driver.RunFrames(3);
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);  // waits at 0.9 while activation is held
    EXPECT_NE(GameObject::Find("a object"), nullptr);
    bool completed = false;
    op->OnCompleted([&](AsyncOperation&) { completed = true; });
    op->allowSceneActivation = true;
    driver.RunFrame();
    EXPECT_TRUE(op->isDone());
    EXPECT_FALSE(op->failed());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_TRUE(completed);
    EXPECT_NE(GameObject::Find("b object"), nullptr);
}

TEST_F(Scenes, UnknownNamesLogOneErrorAndChangeNothing) {
    SceneManager::LoadScene("A");
    driver.RunFrame();
    EXPECT_FALSE(SceneManager::LoadScene("Nowhere"));
    auto op = SceneManager::LoadSceneAsync("Nowhere");
    ASSERT_NE(op, nullptr);
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(op->failed());
    driver.RunFrames(2);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "A");
    EXPECT_NE(GameObject::Find("a object"), nullptr);
    EXPECT_EQ(log.CountAt(LogLevel::Error), 2u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Scene 'Nowhere' couldn't be loaded"));
}

TEST_F(Scenes, SystemsHearTheUnloadBetweenScenes) {
    struct Listener : EngineSystem {
        std::vector<std::string>* calls;
        void OnSceneUnloaded() override {
            calls->push_back("unloaded, a object " + std::string(GameObject::Find("a object") ? "present" : "gone") +
                             ", b object " + (GameObject::Find("b object") ? "present" : "gone"));
        }
    } listener;
    listener.calls = &calls;
    engine.AddSystem(listener, 0);
    SceneManager::LoadScene("A");
    driver.RunFrame();
    calls.clear();
    SceneManager::LoadScene("B");
    driver.RunFrame();
    EXPECT_EQ(calls.front(), "a.OnDisable");
    EXPECT_NE(std::find(calls.begin(), calls.end(), "unloaded, a object gone, b object gone"), calls.end());
    // The listener ends before the engine and leaves it on its own.
}
