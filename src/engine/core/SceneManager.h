#pragma once
// Scenes are built by registered builder functions or, for a name without one, from the scene file
// Scenes/<name>.scene.json under the content directory (see SceneLoader). A load takes effect at the start of the next
// frame: every object not kept by DontDestroyOnLoad is destroyed (OnDisable, OnDestroy), the
// systems hear OnSceneUnloaded, then the builder runs (Awake/OnEnable of the new objects after the
// whole builder has run), and Start runs before the first Update.

#include "engine/core/AsyncOperation.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct Scene {
    std::string name;
    int handle = 0;
    bool isValid() const { return handle != 0; }
};

class SceneManager {
public:
    using Builder = std::function<void()>;

    /// Registers (or replaces) the builder of a scene name, for the whole process.
    static void RegisterScene(const std::string& name, Builder builder);
    /// The builder registered under a name; empty when none is (a scene file may still serve it).
    static Builder RegisteredBuilder(std::string_view name);
    /// Forgets the registered builder of a name: its scene file, if any, serves it again.
    static void UnregisterScene(std::string_view name);
    static bool HasScene(std::string_view name);
    static std::vector<std::string> SceneNames();

    /// Loads the scene at the start of the next frame. An unknown name logs one error and
    /// changes nothing; returns false then.
    static bool LoadScene(const std::string& name);
    /// Loads in the background: progress reaches 0.9 on the next frame, the scene changes on the
    /// one after (or once allowSceneActivation is true). Never null; an unknown name gives an
    /// operation that is done and failed, with one error logged.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);

    static Scene GetActiveScene();
    /// Called after each completed load, with the new scene.
    static void AddSceneLoadedListener(std::function<void(const Scene&)> fn);
    /// The scene name given to the next (pending) load, empty if none.
    static std::string pendingScene();
};

}  // namespace engine
