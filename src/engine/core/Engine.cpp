/*
 * Holds the one live engine and carries out the phases of a frame: clock, starts, fixed steps,
 * updates, invokes, coroutines, rendering and clean-up. Components register once, and the hook
 * loops then call them through per-hook lists, guarded by a flag per slot. Destruction has two
 * steps: RequestDestroy only marks, and RemoveDeadObjects later runs the last hooks, purges the
 * raw pointers and frees the memory. That delay is what lets lists and running hooks keep plain
 * component pointers during a frame. The Time functions read the same clock state that BeginFrame
 * and RunFixedSteps advance.
 */
#include "engine/core/Engine.h"

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefetch.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace engine {

namespace {
// Set at the start of the constructor and cleared at the very end of the destructor, so code
// running during either can reach the engine.
Engine* g_current = nullptr;

}  // namespace

/// Calls the components' OnGUI in the overlay pass of rendering.
class Engine::GuiSystem final : public EngineSystem {
public:
    explicit GuiSystem(Engine& e) : engine_(e) {}
    // Goes through the same hook loop as Update, so a disabled, unstarted or dying component gets
    // no OnGUI.
    void Render() override {
        engine_.RunHookList<false>(engine_.guiComponents_, "OnGUI", [](Component& c) { c.OnGUI(); });
    }

private:
    Engine& engine_;
};

Engine::Engine() : Engine(Options{}) {}

Engine::Engine(const Options& options) {
    if (g_current) {
        std::fprintf(stderr, "engine::Engine: an engine already exists; destroy it before creating another\n");
        std::abort();
    }
    g_current = this;
    Debug::Install();
    Application::ResetQuit();
    std::uint32_t seed = options.randomSeed;
    // Seed 0 means "pick one from the clock". The final | 1u makes the picked seed odd, so it
    // can't be 0 itself.
    if (seed == 0)
        seed =
            static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count() & 0xffffffffu) | 1u;
    Random::InitState(seed);
    if (!options.contentDir.empty()) Resources::SetContentDir(options.contentDir);
    activeScene_ = Scene{"", nextSceneHandle_++};
    gui_ = std::make_unique<GuiSystem>(*this);
    // Systems run in ascending order, so the GUI renders after systems added with an order of 200
    // or less before it, and after any later ones below 200.
    AddSystem(*gui_, 200);
}

// The order matters: coroutine frames go first, while the components they may refer to still
// exist. Objects follow, so that OnDestroy runs before the systems are shut down.
Engine::~Engine() {
    for (auto& r : coroutines_)
        if (r.handle) r.handle.destroy();
    coroutines_.clear();
    DestroyAllObjects();
    invokes_.clear();
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i].system->Shutdown();
    // Emptied before the owned systems are destroyed, so the RemoveSystem call in their
    // destructors finds nothing left to erase.
    systems_.clear();
    // Owned systems go last-added first; Current() still answers while they end.
    while (!ownedSystems_.empty()) ownedSystems_.pop_back();
    g_current = nullptr;
}

Engine& Engine::Current() {
    if (!g_current) {
        std::fprintf(stderr, "engine::Engine::Current(): no engine exists; construct an engine::Engine first "
                             "(the app and test fixtures do)\n");
        std::abort();
    }
    return *g_current;
}

Engine* Engine::CurrentOrNull() { return g_current; }

// Must be called from inside a catch block, because the bare throw below rethrows the exception
// being handled; with none active the program terminates. The outer try keeps a failure while
// building or logging the message from leaving this noexcept function.
void Engine::ReportHookException(const Component& c, const char* hook) noexcept {
    try {
        std::string where = c.gameObject_ ? c.gameObject_->name() : std::string("?");
        try {
            throw;
        } catch (const std::exception& e) {
            Debug::LogError("Exception in {}.{} of '{}': {}", c.ClassName(), hook, where, e.what());
        } catch (...) {
            Debug::LogError("Exception in {}.{} of '{}' (not a std::exception)", c.ClassName(), hook, where);
        }
    } catch (...) {
        // Logging itself failed; nothing more to do.
    }
}

// --- systems ---

EngineSystem::~EngineSystem() {
    // A system may outlive the engine; there is then no list to leave.
    if (Engine* e = Engine::CurrentOrNull()) e->RemoveSystem(*this);
}

void Engine::AddSystem(EngineSystem& system, int order) {
    for (const auto& s : systems_)
        if (s.system == &system) {
            Debug::LogWarning("AddSystem: this system was already added; ignored");
            return;
        }
    SystemEntry entry{&system, order, systemSeq_++};
    // upper_bound places a new system after those of equal order, so ties run in the order they
    // were added. Adding order 100 to 0, 100, 200 puts it third.
    auto pos = std::upper_bound(systems_.begin(), systems_.end(), entry,
                                [](const SystemEntry& a, const SystemEntry& b) { return a.order < b.order; });
    systems_.insert(pos, entry);
}

void Engine::RemoveSystem(EngineSystem& system) {
    systems_.erase(
        std::remove_if(systems_.begin(), systems_.end(), [&](const SystemEntry& s) { return s.system == &system; }),
        systems_.end());
}

// --- objects ---

GameObject* Engine::CreateObject(std::string name, Transform* parent) {
    auto obj = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
    GameObject* g = obj.get();
    g->sceneHandle_ = activeScene_.handle;
    objects_.push_back(std::move(obj));
    if (parent) g->transform().SetParent(parent, false);
    return g;
}

// Components without a per-frame hook are listed but get no slot. The others take a freed slot if
// there is one, so callable_ grows only when none is free.
void Engine::RegisterComponent(Component& c) {
    components_.push_back(&c);
    if (!c.hasFixedUpdate_ && !c.hasUpdate_ && !c.hasLateUpdate_ && !c.hasOnGUI_) return;
    if (!freeSlots_.empty()) {
        c.slot_ = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        c.slot_ = static_cast<std::uint32_t>(callable_.size());
        callable_.push_back(0);
    }
    // Needs the slot assigned above, since RefreshCallable returns early without one.
    RefreshCallable(c);
    const HookEntry entry{&c, c.slot_, c.hasPrefetchFixedUpdate_};
    if (c.hasFixedUpdate_) fixedComponents_.push_back(entry);
    if (c.hasUpdate_) updateComponents_.push_back(entry);
    if (c.hasLateUpdate_) lateComponents_.push_back(entry);
    if (c.hasOnGUI_) guiComponents_.push_back(entry);
}

// The flag is a cached answer, so this has to run again whenever one of the values it combines
// changes. Because started_ is among them, a component gets no Update or FixedUpdate before its
// Start is due.
void Engine::RefreshCallable(const Component& c) {
    if (c.slot_ == Component::kNoSlot) return;
    callable_[c.slot_] =
        c.started_ && !c.destroyRequested_ && c.enabled.value_ && c.gameObject_ && c.gameObject_->activeInHierarchy_;
}

template <bool PrefetchFixed, typename F>
void Engine::RunHookList(const std::vector<HookEntry>& list, const char* hook, F&& call) {
    // Index loop over the size at the start: a hook may add components (appended, not visited in
    // this pass) and so move the list. The components a few places ahead are loaded in the
    // background; the fixed-step loop also lets the one two places ahead load its own data.
    const std::size_t n = list.size();
    // The second bound covers a list that has become shorter during the pass.
    for (std::size_t i = 0; i < n && i < list.size(); ++i) {
        const std::size_t end = std::min(n, list.size());
        // With n = 10 and i = 3, component 7 is loaded here and component 5 may load its own data
        // below. From i = 6 on, i + 4 is past the end and is skipped.
        if (i + 4 < end && Callable(list[i + 4])) Prefetch(list[i + 4].component, kCacheLine);
        if constexpr (PrefetchFixed)
            if (i + 2 < end && list[i + 2].prefetches && Callable(list[i + 2]))
                list[i + 2].component->PrefetchFixedUpdate();
        // Tested right before the call, so a component destroyed by an earlier hook in this pass
        // is already skipped.
        if (!Callable(list[i])) continue;
        // Copied out of the list because the hook may add components and reallocate it.
        Component* c = list[i].component;
        Guarded(*c, hook, [&call, c] { call(*c); });
    }
}

// Brings a component up in the order Awake, OnEnable, Start, where Start is only queued. A
// disabled component on an active object still gets Awake; OnEnable waits for a later call with it
// enabled.
void Engine::ActivateComponent(Component& c) {
    if (!c.isAlive() || !c.gameObject_->activeInHierarchy()) return;
    // While awakes are deferred the component is only noted; ResumeAwake passes it here again.
    if (deferAwake_ > 0) {
        pendingAwake_.push_back(&c);
        return;
    }
    if (!c.awoken_) {
        // Set before the call, so that a nested activation from within Awake can't run it a second
        // time.
        c.awoken_ = true;
        Guarded(c, "Awake", [&c] { c.Awake(); });
        // Awake may have destroyed or deactivated its own object, in which case OnEnable must not
        // follow.
        if (!c.isAlive() || !c.gameObject_->activeInHierarchy()) return;
    }
    if (c.enabled.value_ && !c.enabledCalled_) {
        c.enabledCalled_ = true;
        Guarded(c, "OnEnable", [&c] { c.OnEnable(); });
        // Start happens once in a component's life, however often it is enabled again;
        // startQueued_ prevents a double entry.
        if (!c.started_ && !c.startQueued_) {
            c.startQueued_ = true;
            pendingStart_.push_back(&c);
        }
    }
}

// OnDisable is paired with OnEnable: a component that was never enabled gets none, and a second
// call does nothing.
void Engine::DeactivateComponent(Component& c) {
    if (c.enabledCalled_) {
        c.enabledCalled_ = false;
        Guarded(c, "OnDisable", [&c] { c.OnDisable(); });
    }
}

// Deferrals nest: with a count of 2, the first call only lowers it to 1 and the second one runs
// the waiting awakes.
void Engine::ResumeAwake() {
    if (deferAwake_ > 0) --deferAwake_;
    if (deferAwake_ > 0) return;
    for (std::size_t i = 0; i < pendingAwake_.size(); ++i) {
        Component* c = pendingAwake_[i];
        // Entries may be destroyed by earlier Awakes; they are still owned until the end of frame.
        if (c->isAlive()) ActivateComponent(*c);
    }
    pendingAwake_.clear();
}

void Engine::RunPendingStarts() {
    // Index loop: Start may add components (which queue themselves here).
    for (std::size_t i = 0; i < pendingStart_.size(); ++i) {
        Component* c = pendingStart_[i];
        if (!c->isAlive() || c->started_) continue;
        if (!c->isActiveAndEnabled()) {
            c->startQueued_ = false;  // queued again when enabled
            continue;
        }
        // The flags are set before the call, so Start is not tried again and the component becomes
        // callable however Start ends.
        c->started_ = true;
        RefreshCallable(*c);
        Guarded(*c, "Start", [c] { c->Start(); });
    }
    pendingStart_.clear();
}

// Marks the object and its whole subtree using an explicit stack, without freeing anything.
// Refreshing the flags stops the frame hooks of those components at once, while the pointers stay
// valid until RemoveDeadObjects.
void Engine::RequestDestroy(GameObject& g) {
    std::vector<GameObject*> stack{&g};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        // Skips the children as well; ones attached after the first request are picked up by
        // RemoveDeadObjects.
        if (o->destroyRequested_) continue;
        o->destroyRequested_ = true;
        for (auto& c : o->components_) {
            c->destroyRequested_ = true;
            RefreshCallable(*c);
        }
        for (Transform* child : o->transform().children()) stack.push_back(&child->gameObject());
    }
    destroyPending_ = true;
}

void Engine::RequestDestroy(Component& c) {
    c.destroyRequested_ = true;
    RefreshCallable(c);
    destroyPending_ = true;
}

// OnDisable comes before OnDestroy, and OnDestroy goes only to components that had their Awake.
// Each flag is cleared before its hook, so the hook can't be repeated.
void Engine::DestroyComponentNow(Component& c) {
    if (c.enabledCalled_) {
        c.enabledCalled_ = false;
        Guarded(c, "OnDisable", [&c] { c.OnDisable(); });
    }
    if (c.awoken_ && !c.isTransform_) {
        c.awoken_ = false;
        Guarded(c, "OnDestroy", [&c] { c.OnDestroy(); });
    }
    c.MarkDead();
}

// Works in rounds: complete the dying trees, run the last hooks, unlink, purge the raw pointers,
// and only then free the owners. Freeing earlier would leave dangling pointers in the hook lists
// and queues.
void Engine::RemoveDeadObjects() {
    // Hooks of dying objects may destroy more objects: repeat until nothing is pending.
    while (destroyPending_) {
        // Cleared before the hooks run, so a destroy requested by one of them sets it again and
        // causes another round.
        destroyPending_ = false;
        // Children given to a dying object after Destroy was called die with it.
        for (std::size_t i = 0; i < objects_.size(); ++i) {
            GameObject* g = objects_[i].get();
            if (!g->destroyRequested_ || g->dead()) continue;
            for (Transform* child : g->transform().children())
                if (!child->gameObject().destroyRequested_) RequestDestroy(child->gameObject());
        }
        // Callbacks first (pre-order over each dying tree, components in order), then unlink.
        std::vector<GameObject*> dying;
        for (const auto& g : objects_)
            if (g->destroyRequested_ && !g->dead()) dying.push_back(g.get());
        // Only components destroyed singly on surviving objects; those on dying objects are
        // reached through their object below.
        std::vector<Component*> dyingComponents;
        for (const auto& g : objects_) {
            if (g->destroyRequested_) continue;
            for (auto& c : g->components_)
                if (c->destroyRequested_ && !c->dead()) dyingComponents.push_back(c.get());
        }
        for (GameObject* g : dying) {
            // Indexed, because a hook may add a component to the dying object and so move the
            // array.
            for (std::size_t i = 0; i < g->components_.size(); ++i) DestroyComponentNow(*g->components_[i]);
        }
        for (Component* c : dyingComponents) DestroyComponentNow(*c);
        for (GameObject* g : dying) {
            g->MarkDead();
            Transform& t = g->transform();
            // Only the top of a dying tree needs unlinking. If P lives and A with its child B
            // dies, A leaves P's children, while B goes together with A.
            if (t.parent_ && !t.parent_->gameObject().destroyRequested_) {
                auto& sib = t.parent_->children_;
                sib.erase(std::remove(sib.begin(), sib.end(), &t), sib.end());
            }
        }
        // Drop dead components from the engine's lists and from their objects.
        auto dead = [](Component* c) { return c->dead(); };
        auto deadEntry = [](const HookEntry& h) { return h.component->dead(); };
        for (auto* list : {&fixedComponents_, &updateComponents_, &lateComponents_, &guiComponents_})
            list->erase(std::remove_if(list->begin(), list->end(), deadEntry), list->end());
        // Must run while components_ still lists the dead ones. Resetting slot_ makes a later
        // RefreshCallable on the component do nothing, rather than change the flag of the slot's
        // next user.
        for (Component* c : components_)
            if (c->dead() && c->slot_ != Component::kNoSlot) {
                callable_[c->slot_] = 0;
                freeSlots_.push_back(c->slot_);
                c->slot_ = Component::kNoSlot;
            }
        components_.erase(std::remove_if(components_.begin(), components_.end(), dead), components_.end());
        pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(), dead), pendingStart_.end());
        pendingAwake_.erase(std::remove_if(pendingAwake_.begin(), pendingAwake_.end(), dead), pendingAwake_.end());
        // Erasing the owning pointer frees the component, so this comes after the lists above have
        // dropped it.
        for (Component* c : dyingComponents) {
            auto& list = c->gameObject_->components_;
            list.erase(std::remove_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; }),
                       list.end());
        }
        objects_.erase(std::remove_if(objects_.begin(), objects_.end(), [](const auto& g) { return g->dead(); }),
                       objects_.end());
    }
}

// Requests go to root objects only, since RequestDestroy covers their subtrees. The limit of 16
// rounds ends the loop even if OnDestroy creates a new object each time.
void Engine::DestroyAllObjects() {
    // OnDestroy may create objects; those go too (a few rounds at most in practice).
    for (int round = 0; round < 16 && !objects_.empty(); ++round) {
        for (const auto& g : objects_)
            if (!g->transform().parent()) RequestDestroy(*g);
        RemoveDeadObjects();
    }
}

// --- the frame ---

void Engine::BeginFrame(double realDelta) {
    if (!(realDelta >= 0.0)) realDelta = 0.0;  // negative or NaN clock steps count as zero
    TimeState& t = time_;
    ++t.frameCount;
    t.unscaledDeltaTime = realDelta;
    t.unscaledTime += realDelta;
    t.realtime += realDelta;
    // The cap applies before the scale. With a delta of 1.0, a maximum of 0.25 and a scale of 2,
    // deltaTime is 0.5 while unscaledTime advances by 1.0.
    double capped = std::min(realDelta, t.maximumDeltaTime);
    t.deltaTime = capped * t.timeScale;
    t.time += t.deltaTime;
    // Fed with scaled time, so a scale of 0 adds nothing and the fixed steps stop too.
    t.accumulator += t.deltaTime;
}

void Engine::RunSystemsBeginFrame() {
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i].system->BeginFrame();
}

// The load goes first so that components it queues for Start are started in the same call.
void Engine::RunSceneLoadAndStarts() {
    CarryOutSceneLoad();
    RunPendingStarts();
}

// Spends the accumulated time in whole steps and keeps the rest for later frames: 0.05 with a step
// of 0.02 gives two steps and leaves 0.01.
void Engine::RunFixedSteps() {
    TimeState& t = time_;
    // Absorbs rounding, so an accumulator a hair below a full step still counts as one; it may
    // then end up slightly negative.
    const double eps = 1e-9;
    while (t.accumulator + eps >= t.fixedDeltaTime) {
        t.accumulator -= t.fixedDeltaTime;
        t.fixedTime += t.fixedDeltaTime;
        // While this is set, Time::time and Time::deltaTime answer with the fixed clock, for the
        // hooks and for the systems' step calls alike.
        t.inFixedStep = true;
        RunHookList<true>(fixedComponents_, "FixedUpdate", [](Component& c) { c.FixedUpdate(); });
        float dt = static_cast<float>(t.fixedDeltaTime);
        for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i].system->FixedStep(dt);
        // A separate loop, so that each system has finished its step before the first
        // AfterFixedStep.
        for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i].system->AfterFixedStep();
        t.inFixedStep = false;
        ++t.fixedSteps;
    }
    // Called once per frame, even when no step was due.
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i].system->AfterFixedSteps();
}

void Engine::RunUpdate() {
    RunPendingStarts();  // components added during the fixed steps
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i].system->BeforeUpdate();
    RunHookList<false>(updateComponents_, "Update", [](Component& c) { c.Update(); });
}

void Engine::RunInvokesAndCoroutines() {
    // Invokes run first, so a coroutine waiting on a condition sees what they changed in this
    // frame.
    RunDueInvokes();
    RunCoroutines();
}

void Engine::RunLateUpdate() {
    RunHookList<false>(lateComponents_, "LateUpdate", [](Component& c) { c.LateUpdate(); });
}

void Engine::RunRender() {
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i].system->Render();
}

void Engine::RunEndFrame() {
    // Entries whose object is already gone are dropped, due ones are marked, and the rest are
    // kept. Due times are compared with scaled time, so they don't come closer at a time scale of
    // 0.
    if (!delayedDestroys_.empty()) {
        std::vector<std::pair<Ref<GameObject>, double>> keep;
        for (auto& [ref, due] : delayedDestroys_) {
            GameObject* g = ref.get();
            if (!g) continue;
            if (time_.time + 1e-9 >= due)
                RequestDestroy(*g);
            else
                keep.emplace_back(ref, due);
        }
        delayedDestroys_ = std::move(keep);
    }
    // Runs before the systems' EndFrame, so the systems find the dead objects already removed.
    RemoveDeadObjects();
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i].system->EndFrame();
}

// --- invokes ---

void Engine::ScheduleInvoke(Component& c, std::string_view op, double delay, double repeat) {
    if (!c.Operations().Has(op)) {
        Debug::LogError("Trying to Invoke method: {}.{} couldn't be called.", c.name(), op);
        return;
    }
    // A negative delay counts as 0, and a repeat of 0 or less means a single call. The sequence
    // number settles the order between equal due times.
    invokes_.push_back(
        PendingInvoke{Ref<Component>(&c), std::string(op), time_.time + std::max(0.0, delay), repeat, invokeSeq_++});
}

void Engine::CancelInvokes(const Component& c, std::string_view op, bool all) {
    auto match = [&](const PendingInvoke& i) { return i.target.get() == &c && (all || i.operation == op); };
    invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(), match), invokes_.end());
    // Invokes of this frame's phase not yet run are cancelled too.
    for (auto& i : runningInvokes_)
        if (match(i)) i.target.reset();
}

bool Engine::HasInvoke(const Component& c, std::string_view op, bool all) const {
    auto match = [&](const PendingInvoke& i) { return i.target.get() == &c && (all || i.operation == op); };
    return std::any_of(invokes_.begin(), invokes_.end(), match) ||
           std::any_of(runningInvokes_.begin(), runningInvokes_.end(), match);
}

void Engine::RunDueInvokes() {
    if (invokes_.empty()) return;
    // Taken once for the pass. Invokes scheduled by the calls below go to invokes_ and wait for
    // the next pass, even with a delay of 0.
    const double now = time_.time + 1e-9;
    // Take the due ones out, in order of due time (then of scheduling).
    auto notDue = std::partition(invokes_.begin(), invokes_.end(), [&](const PendingInvoke& i) { return i.due > now; });
    // partition has put the entries that are not due in front, so the tail from notDue on is what
    // runs now.
    runningInvokes_.assign(std::make_move_iterator(notDue), std::make_move_iterator(invokes_.end()));
    invokes_.erase(notDue, invokes_.end());
    // partition doesn't keep the order, so due time and sequence number have to restore it.
    std::sort(runningInvokes_.begin(), runningInvokes_.end(), [](const PendingInvoke& a, const PendingInvoke& b) {
        return a.due != b.due ? a.due < b.due : a.seq < b.seq;
    });
    for (std::size_t k = 0; k < runningInvokes_.size(); ++k) {
        Component* target = runningInvokes_[k].target.get();
        if (!target) continue;  // cancelled, or its object destroyed
        if (runningInvokes_[k].repeat > 0.0) {
            // Scheduled again before it runs, so that it can cancel itself.
            PendingInvoke next = runningInvokes_[k];
            // Counted from the old due time, not from now, so late frames cause no drift: due at
            // 1.0 with repeat 0.5 and run at 1.03, the next is due at 1.5. After a long frame,
            // missed repeats are made up one per pass.
            next.due += next.repeat;
            invokes_.push_back(std::move(next));
        }
        std::string op = runningInvokes_[k].operation;  // the call may touch runningInvokes_
        // Cleared before the call, so a single invoke no longer counts as pending in HasInvoke
        // while it runs.
        runningInvokes_[k].target.reset();
        Guarded(*target, op.c_str(), [&] { target->Operations().Call(*target, op); });
    }
    runningInvokes_.clear();
    invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(), [](const PendingInvoke& i) { return !i.target; }),
                   invokes_.end());
}

// --- coroutines ---

CoroutineHandle StartCoroutine(Coroutine&& routine, Component* owner) {
    return Engine::Current().Start(std::move(routine), owner);
}

// Takes over the coroutine frame and runs it at once up to its first suspension. A routine that
// finishes there is never listed, and its handle already reports a done state.
CoroutineHandle Engine::Start(Coroutine&& routine, Component* owner) {
    Coroutine::Handle h = routine.Release();
    if (!h) return {};
    if (owner && (!owner->isAlive() || !owner->gameObject().activeInHierarchy())) {
        Debug::LogWarning("StartCoroutine: '{}' is inactive or destroyed; the coroutine does not start", owner->name());
        // Release() gave up the routine's ownership, so the frame has to be destroyed by hand
        // here.
        h.destroy();
        return {};
    }
    // Set before the first resume, so the body can already rely on it.
    h.promise().owner = owner;
    RunningCoroutine r{h, Ref<Component>(owner), owner != nullptr, std::make_shared<CoroutineState>()};
    CoroutineHandle handle(r.state);
    if (Resume(r)) coroutines_.push_back(r);
    return handle;
}

// Returns false once the routine has finished; its frame is then destroyed and r.handle is empty.
bool Engine::Resume(RunningCoroutine& r) {
    r.handle.resume();
    if (r.handle.done()) {
        r.state->done = true;
        r.handle.destroy();
        r.handle = {};
        return false;
    }
    return true;
}

bool Engine::WaitSatisfied(const CoroutineWait& w) const {
    using K = CoroutineWait::Kind;
    // These two kinds skip the frame check below, so a finished operation or child lets the waiter
    // go on within the same frame.
    switch (w.kind) {
        case K::Async: {
            const AsyncOperation* op = w.async ? w.async.get() : w.asyncRef;
            return !op || op->isDone();
        }
        case K::Child: return !w.child || w.child->done || w.child->stopRequested;
        default: break;
    }
    // The remaining kinds wait for a later frame: with afterFrame = 10 nothing passes in frame 10,
    // not even a wait of 0 seconds.
    if (time_.frameCount <= w.afterFrame) return false;
    switch (w.kind) {
        case K::NextFrame: return true;
        case K::ScaledTime: return time_.time + 1e-9 >= w.until;
        case K::RealTime: return time_.realtime + 1e-9 >= w.until;
        // A missing condition counts as met, so it can't block the coroutine forever.
        case K::Until: return !w.condition || w.condition();
        case K::While: return !w.condition || !w.condition();
        default: return true;
    }
}

void Engine::RunCoroutines() {
    // Index loop: a resumed coroutine may start others (appended, first checked next frame).
    for (std::size_t i = 0; i < coroutines_.size(); ++i) {
        RunningCoroutine& e = coroutines_[i];
        if (!e.handle) continue;
        bool kill = e.state->stopRequested;
        if (e.owned) {
            Component* o = e.owner.get();
            // An inactive owner ends the coroutine for good; activating the object again does not
            // resume it.
            if (!o || !o->gameObject().activeInHierarchy()) kill = true;
        }
        if (kill) {
            // Also tells a parent that waits on this coroutine to go on, since WaitSatisfied
            // accepts a stopped child.
            e.state->stopRequested = true;
            e.handle.destroy();
            e.handle = {};
            continue;
        }
        if (!WaitSatisfied(e.handle.promise().wait)) continue;
        // The handle and state are copied because a coroutine started by the resume may reallocate
        // coroutines_.
        Coroutine::Handle h = e.handle;
        std::shared_ptr<CoroutineState> state = e.state;
        h.resume();  // `e` may dangle from here on
        if (h.done()) {
            state->done = true;
            h.destroy();
            // Looked up again by index. Emptied entries stay in place until the erase after the
            // loop, so indexes hold during the pass.
            coroutines_[i].handle = {};
        }
    }
    coroutines_.erase(
        std::remove_if(coroutines_.begin(), coroutines_.end(), [](const RunningCoroutine& r) { return !r.handle; }),
        coroutines_.end());
}

// Only marks; RunCoroutines destroys the frames later. A coroutine may stop its own component's
// coroutines, and destroying a frame while it is running is undefined. Entries whose owner is
// already gone are marked too.
void Engine::StopCoroutinesOf(const Component* c) {
    for (auto& r : coroutines_)
        if (r.owned && (r.owner.get() == c || !r.owner)) r.state->stopRequested = true;
}

// --- Time ---

namespace {
// Null without an engine; the getters below then return fixed defaults, where Engine::Current()
// would abort.
const Engine::TimeState* T() {
    Engine* e = Engine::CurrentOrNull();
    return e ? &e->time() : nullptr;
}
}  // namespace

// Inside a fixed step this is the fixed clock, already advanced to the end of that step. The float
// gets coarse with time: past 131072 seconds its steps are 1/64 s, so long runs need
// timeAsDouble().
float Time::time() {
    auto* t = T();
    return t ? static_cast<float>(t->inFixedStep ? t->fixedTime : t->time) : 0.0f;
}
double Time::timeAsDouble() {
    auto* t = T();
    return t ? (t->inFixedStep ? t->fixedTime : t->time) : 0.0;
}
float Time::deltaTime() {
    auto* t = T();
    return t ? static_cast<float>(t->inFixedStep ? t->fixedDeltaTime : t->deltaTime) : 0.0f;
}
float Time::unscaledDeltaTime() {
    auto* t = T();
    return t ? static_cast<float>(t->unscaledDeltaTime) : 0.0f;
}
float Time::unscaledTime() {
    auto* t = T();
    return t ? static_cast<float>(t->unscaledTime) : 0.0f;
}
float Time::fixedDeltaTime() {
    auto* t = T();
    return t ? static_cast<float>(t->fixedDeltaTime) : 0.02f;
}
void Time::SetFixedDeltaTime(float seconds) {
    // Written as a negated comparison so that NaN is refused as well. Unlike the getters, a valid
    // value needs a live engine.
    if (!(seconds > 0.0f)) {
        Debug::LogError("Time.fixedDeltaTime must be above 0 (got {}); it stays {}", seconds, fixedDeltaTime());
        return;
    }
    Engine::Current().time().fixedDeltaTime = seconds;
}
float Time::fixedTime() {
    auto* t = T();
    return t ? static_cast<float>(t->fixedTime) : 0.0f;
}
float Time::timeScale() {
    auto* t = T();
    return t ? static_cast<float>(t->timeScale) : 1.0f;
}
void Time::SetTimeScale(float scale) {
    // The negated test also refuses NaN, while 0 is allowed and halts scaled time. A new scale
    // takes effect at the next BeginFrame; the current deltaTime stays as it is.
    if (!(scale >= 0.0f) || scale > 100.0f) {
        Debug::LogError("Time.timeScale must be within 0..100 (got {}); it stays {}", scale, timeScale());
        return;
    }
    Engine::Current().time().timeScale = scale;
}
// Measured in scaled time, so it stands still at a time scale of 0.
float Time::timeSinceLevelLoad() {
    auto* t = T();
    return t ? static_cast<float>(t->time - t->levelLoadTime) : 0.0f;
}
std::int64_t Time::frameCount() {
    auto* t = T();
    return t ? t->frameCount : 0;
}
float Time::realtimeSinceStartup() { return static_cast<float>(realtimeSinceStartupAsDouble()); }
double Time::realtimeSinceStartupAsDouble() {
    auto* t = T();
    return t ? t->realtime : 0.0;
}
float Time::maximumDeltaTime() {
    auto* t = T();
    return t ? static_cast<float>(t->maximumDeltaTime) : 1.0f / 3.0f;
}
bool Time::inFixedTimeStep() {
    auto* t = T();
    return t && t->inFixedStep;
}
// Counts finished steps: during the first FixedUpdate it is still 0.
std::int64_t Time::fixedStepCount() {
    auto* t = T();
    return t ? t->fixedSteps : 0;
}

}  // namespace engine
