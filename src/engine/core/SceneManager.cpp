/*
 * Keeps a process-wide table of scene builders and carries out scene changes in two stages. A
 * request only checks the name and notes it on the current Engine, replacing whatever was waiting.
 * Engine::CarryOutSceneLoad later picks up the noted name, looks its builder up again, clears out
 * the old objects, tells the systems and builds the new scene, then completes the operation and
 * calls the listeners. A registered builder takes precedence over a scene file of the same name.
 */
#include "engine/core/SceneManager.h"

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneLoader.h"

#include <algorithm>
#include <map>

namespace engine {

namespace {
// Created on first use, so static initialisers in other source files can register scenes.
// std::less<> allows lookup by string_view without building a string.
std::map<std::string, SceneManager::Builder, std::less<>>& Registry() {
    static std::map<std::string, SceneManager::Builder, std::less<>> r;
    return r;
}

/// The builder of a registered scene, else of its file Scenes/<name>.scene.json; empty when neither.
SceneManager::Builder BuilderOf(const std::string& name) {
    if (auto it = Registry().find(name); it != Registry().end()) return it->second;
    // Only the path is captured; the file is read when the builder is called.
    if (SceneLoader::HasSceneFile(name))
        return [file = "Scenes/" + name + ".scene.json"] { SceneLoader::LoadScene(file); };
    return {};
}

void LogUnknown(const std::string& name) {
    std::string known;
    for (const auto& n : SceneManager::SceneNames()) known += (known.empty() ? "" : ", ") + n;
    Debug::LogError("Scene '{}' couldn't be loaded: no scene of that name is registered (known: {})", name,
                    known.empty() ? "none" : known);
}
}  // namespace

void SceneManager::RegisterScene(const std::string& name, Builder builder) { Registry()[name] = std::move(builder); }

SceneManager::Builder SceneManager::RegisteredBuilder(std::string_view name) {
    auto it = Registry().find(name);
    return it != Registry().end() ? it->second : Builder{};
}

void SceneManager::UnregisterScene(std::string_view name) {
    if (auto it = Registry().find(name); it != Registry().end()) Registry().erase(it);
}

bool SceneManager::HasScene(std::string_view name) {
    return Registry().find(name) != Registry().end() || SceneLoader::HasSceneFile(name);
}

std::vector<std::string> SceneManager::SceneNames() {
    std::vector<std::string> out;
    for (const auto& [n, b] : Registry()) out.push_back(n);
    for (auto& n : SceneLoader::SceneFileNames())
        if (Registry().find(n) == Registry().end()) out.push_back(std::move(n));
    // The map part is already in order, but file names were appended behind it.
    std::sort(out.begin(), out.end());
    return out;
}

bool SceneManager::LoadScene(const std::string& name) {
    if (!HasScene(name)) {
        LogUnknown(name);
        return false;
    }
    Engine& e = Engine::Current();
    e.pendingLoad_ = name;
    if (e.pendingAsync_) {
        // A direct load replaces a background one still waiting.
        e.pendingAsync_->Complete(true);
        e.pendingAsync_.reset();
    }
    return true;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    auto op = std::make_shared<AsyncOperation>();
    if (!HasScene(name)) {
        LogUnknown(name);
        op->Complete(true);
        return op;
    }
    Engine& e = Engine::Current();
    // The superseded operation ends as failed, so code waiting on it does not wait forever.
    if (e.pendingAsync_) e.pendingAsync_->Complete(true);
    e.pendingLoad_ = name;
    e.pendingAsync_ = op;
    e.pendingAsyncFrames_ = 0;
    return op;
}

Scene SceneManager::GetActiveScene() {
    Engine* e = Engine::CurrentOrNull();
    return e ? e->activeScene_ : Scene{};
}

void SceneManager::AddSceneLoadedListener(std::function<void(const Scene&)> fn) {
    if (fn) Engine::Current().sceneLoaded_.push_back(std::move(fn));
}

std::string SceneManager::pendingScene() {
    Engine* e = Engine::CurrentOrNull();
    return e ? e->pendingLoad_ : std::string();
}

void Engine::CarryOutSceneLoad() {
    if (pendingLoad_.empty()) return;
    // With activation allowed from the start, the first call finds the counter at 0, reports 0.9
    // and returns; the second finds 1 and goes on to load.
    if (pendingAsync_) {
        // Frame after the request: "loading" (0.9); the change comes on a later frame, once
        // activation is allowed.
        if (pendingAsyncFrames_++ == 0 || !pendingAsync_->allowSceneActivation) {
            pendingAsync_->SetProgress(0.9f);
            return;
        }
    }
    // The pending state is taken out before anything is built, so a load requested by the builder
    // or a listener stays queued for a later call.
    std::string name = std::move(pendingLoad_);
    pendingLoad_.clear();
    std::shared_ptr<AsyncOperation> op = std::move(pendingAsync_);
    pendingAsync_.reset();

    SceneManager::Builder builder = BuilderOf(name);  // a copy: the builder may register scenes
    if (!builder) {                                   // unregistered since the request
        LogUnknown(name);
        if (op) op->Complete(true);
        return;
    }
    // Everything but the persistent objects goes, now.
    for (const auto& g : objects_)
        if (g->sceneHandle_ != 1 && !g->transform().parent()) RequestDestroy(*g);
    // The second pass catches what the first skipped, such as a scene object parented under a
    // persistent one (handle 1).
    for (const auto& g : objects_)
        if (g->sceneHandle_ != 1) RequestDestroy(*g);
    RemoveDeadObjects();
    invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(), [](const PendingInvoke& i) { return !i.target; }),
                   invokes_.end());
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i].system->OnSceneUnloaded();

    // Set before building, so GetActiveScene already gives the new scene inside the builder.
    activeScene_ = Scene{name, nextSceneHandle_++};
    time_.levelLoadTime = time_.time;
    DeferAwake();
    builder();
    ResumeAwake();
    if (op) op->Complete(false);
    // Iterates over a copy because a listener may add another, which could reallocate the vector;
    // the added one first hears the next load.
    auto listeners = sceneLoaded_;
    for (auto& fn : listeners) fn(activeScene_);
}

}  // namespace engine
