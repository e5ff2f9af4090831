#pragma once
// Engine: the one world of a run — its objects and scenes, time, invokes, coroutines and
// systems. The app and each test fixture construct one (RAII); Engine::Current() is it.
// A driver (engine/platform: HeadlessDriver, WindowDriver) runs frames through FrameLoop, which
// calls the phase functions below in the frame order.
//
//   engine::Engine engine;                 // in a test
//   engine::HeadlessDriver driver(engine);
//   auto* go = engine::GameObject::Create("Probe");
//   go->AddComponent<Probe>();
//   driver.RunFrames(3);

#include "engine/core/Coroutine.h"
#include "engine/core/EngineSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Engine {
public:
    struct Options {
        /// Seed of Random; 0 = a seed from the clock.
        std::uint32_t randomSeed = 0;
        /// Content directory for Resources; empty keeps the current one (see Resources).
        std::filesystem::path contentDir;
    };

    Engine();
    explicit Engine(const Options& options);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    /// The engine of this run. Aborts with a clear message when there is none.
    static Engine& Current();
    static Engine* CurrentOrNull();

    /// Adds a system; hooks run in ascending order (ties: order of adding). The engine does not
    /// own it; a system destroyed before the engine leaves it on its own.
    void AddSystem(EngineSystem& system, int order);
    void RemoveSystem(EngineSystem& system);
    /// Creates a system owned by the engine and adds it; owned systems are destroyed when the
    /// engine ends, after every object got OnDisable/OnDestroy and every system's Shutdown.
    template <typename T, typename... Args>
    T& EmplaceSystem(int order, Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        ownedSystems_.push_back(std::move(owned));
        AddSystem(ref, order);
        return ref;
    }
    template <typename T>
    T* FindSystem() const {
        for (const auto& s : systems_)
            if (auto* t = dynamic_cast<T*>(s.system)) return t;
        return nullptr;
    }

    // --- counters for reports and tests ---
    std::int64_t frames() const { return time_.frameCount; }
    std::int64_t fixedSteps() const { return time_.fixedSteps; }
    std::size_t objectCount() const { return objects_.size(); }
    std::size_t componentCount() const { return components_.size(); }
    const Scene& activeScene() const { return activeScene_; }

    // --- the frame, called by FrameLoop in this order ---
    /// Step 1 (time): advances the clocks by a real frame time in seconds.
    void BeginFrame(double realDelta);
    /// Step 1 (systems): BeginFrame hooks, after the driver read input.
    void RunSystemsBeginFrame();
    /// Step 2: a pending scene load, then Start of components that have not started.
    void RunSceneLoadAndStarts();
    /// Step 3: the fixed steps due (FixedUpdate, systems' FixedStep and AfterFixedStep each).
    void RunFixedSteps();
    /// Step 4: Update, then due invokes, then coroutines.
    void RunUpdate();
    void RunInvokesAndCoroutines();
    /// Step 5.
    void RunLateUpdate();
    /// Step 6: systems' Render by order; components' OnGUI at order 200.
    void RunRender();
    /// Step 7: destroyed objects are removed, then systems' EndFrame.
    void RunEndFrame();

    /// Runs a hook of a component. An exception it throws is logged as an error naming the class,
    /// the hook and the object, and the frame goes on (systems delivering hooks use this too).
    template <typename F>
    static void Guarded(const Component& c, const char* hook, F&& f) noexcept {
        try {
            f();
        } catch (...) {
            ReportHookException(c, hook);
        }
    }
    static void ReportHookException(const Component& c, const char* hook) noexcept;

    /// Destroys every object now (persistent ones too), e.g. before shutting down.
    void DestroyAllObjects();

    struct TimeState {
        double time = 0.0;
        double deltaTime = 0.0;
        double unscaledDeltaTime = 0.0;
        double unscaledTime = 0.0;
        double realtime = 0.0;
        double fixedDeltaTime = 0.02;
        double fixedTime = 0.0;
        double accumulator = 0.0;
        double timeScale = 1.0;
        double levelLoadTime = 0.0;
        double maximumDeltaTime = 1.0 / 3.0;
        std::int64_t frameCount = 0;
        std::int64_t fixedSteps = 0;
        bool inFixedStep = false;
    };
    TimeState& time() { return time_; }
    const TimeState& time() const { return time_; }

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;
    friend class SceneManager;
    friend class SceneLoader;
    friend CoroutineHandle StartCoroutine(Coroutine&&, Component*);
    friend void Destroy(GameObject*, float);
    friend void Destroy(Component*);
    friend void DontDestroyOnLoad(GameObject*);
    friend GameObject* Instantiate(const Template&, const Vector3&, const Quaternion&, Transform*);

    // objects
    GameObject* CreateObject(std::string name, Transform* parent);
    void RegisterComponent(Component& c);
    /// Awake + OnEnable as the object's state requires (or queue while awakening is deferred).
    void ActivateComponent(Component& c);
    void DeactivateComponent(Component& c);
    void RequestDestroy(GameObject& g);
    void RequestDestroy(Component& c);
    void DestroyNow(GameObject& g);
    void DestroyComponentNow(Component& c);
    void RemoveDeadObjects();
    void RunPendingStarts();
    void DeferAwake() { ++deferAwake_; }
    void ResumeAwake();

    // invokes
    struct PendingInvoke {
        Ref<Component> target;
        std::string operation;
        double due;
        double repeat;  // <= 0: once
        std::uint64_t seq;
    };
    void ScheduleInvoke(Component& c, std::string_view op, double delay, double repeat);
    void CancelInvokes(const Component& c, std::string_view op, bool all);
    bool HasInvoke(const Component& c, std::string_view op, bool all) const;
    void RunDueInvokes();

    // coroutines
    struct RunningCoroutine {
        Coroutine::Handle handle;
        Ref<Component> owner;
        bool owned = false;  // has an owner component
        std::shared_ptr<CoroutineState> state;
    };
    CoroutineHandle Start(Coroutine&& routine, Component* owner);
    bool Resume(RunningCoroutine& r);  // false when finished
    bool WaitSatisfied(const CoroutineWait& w) const;
    void RunCoroutines();
    void StopCoroutinesOf(const Component* c);

    // scenes
    void CarryOutSceneLoad();

    struct SystemEntry {
        EngineSystem* system;
        int order;
        std::uint64_t seq;
    };
    class GuiSystem;

    TimeState time_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    /// A component in a hook list and its place in callable_.
    struct HookEntry {
        Component* component;
        std::uint32_t slot;
        bool prefetches;  // has a PrefetchFixedUpdate of its own
    };
    /// Whether a hook of the component in `slot` is called: started, not being destroyed, enabled
    /// and its object active in the hierarchy. Kept up to date by every change of those four, so
    /// that the hook loops decide without touching components they do not call (a thousand cars'
    /// components and objects lie far apart in memory).
    void RefreshCallable(const Component& c);
    bool Callable(const HookEntry& h) const { return callable_[h.slot] != 0; }
    /// Calls `call(c)` for every callable component of `list` that was in it when the loop
    /// began, in order; a component enabled, disabled or destroyed by an earlier one is seen as
    /// it is when its turn comes.
    template <bool PrefetchFixed, typename F>
    void RunHookList(const std::vector<HookEntry>& list, const char* hook, F&& call);

    std::vector<Component*> components_;       // every registered component, creation order
    std::vector<HookEntry> fixedComponents_;   // those of them with their own FixedUpdate, same order
    std::vector<HookEntry> updateComponents_;  // … with their own Update, same order
    std::vector<HookEntry> lateComponents_;    // … with their own LateUpdate
    std::vector<HookEntry> guiComponents_;     // … with their own OnGUI
    std::vector<std::uint8_t> callable_;       // by slot (see RefreshCallable)
    std::vector<std::uint32_t> freeSlots_;     // slots of removed components, for reuse
    std::vector<Component*> pendingStart_;
    std::vector<Component*> pendingAwake_;  // while awakening is deferred
    int deferAwake_ = 0;
    bool destroyPending_ = false;
    std::vector<std::pair<Ref<GameObject>, double>> delayedDestroys_;
    std::vector<PendingInvoke> invokes_;
    std::vector<PendingInvoke> runningInvokes_;  // due in this frame's invoke phase
    std::uint64_t invokeSeq_ = 0;
    std::vector<RunningCoroutine> coroutines_;
    std::vector<SystemEntry> systems_;
    std::uint64_t systemSeq_ = 0;
    std::unique_ptr<GuiSystem> gui_;
    std::vector<std::unique_ptr<EngineSystem>> ownedSystems_;

    Scene activeScene_;
    int nextSceneHandle_ = 2;  // 1 is the persistent scene
    std::string pendingLoad_;
    std::shared_ptr<AsyncOperation> pendingAsync_;
    int pendingAsyncFrames_ = 0;
    std::vector<std::function<void(const Scene&)>> sceneLoaded_;
};

}  // namespace engine
