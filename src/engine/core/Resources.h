#pragma once
// Resources by path ("Levels/Level5", "Hud/gas", "Cars/Car1"), typed. Each asset type registers
// a loader (textures come with engine/render, clips with engine/audio …); templates and other
// in-memory resources are registered directly. Loaded resources are cached per type and path.
// A missing resource gives null and one warning per type and path; the caller decides.
//
// Files live under the content directory: `content/` next to the binary, else the build tree's
// `content/` (the hand-written files of the source tree's content/ plus what the generators of
// tools/ write), replaced by the environment variable RIDGEBACK_CONTENT_DIR or by the app's
// --content-dir.

#include "engine/core/Template.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>

namespace engine {

class Resources {
public:
    /// A loader gets the resource path (no extension) and returns the resource or null.
    template <typename T>
    using Loader = std::function<std::shared_ptr<T>(const std::string& path)>;

    template <typename T>
    static void RegisterLoader(Loader<T> loader) {
        RegisterLoaderErased(typeid(T), [loader = std::move(loader)](const std::string& p) -> std::shared_ptr<void> {
            return loader(p);
        });
    }
    /// Registers a ready resource under a path (replacing what was there).
    template <typename T>
    static void Register(const std::string& path, std::shared_ptr<T> resource) {
        RegisterErased(typeid(T), path, std::move(resource));
    }
    /// Registers a resource that is made when it is first loaded: `make` runs once, on the first
    /// Load or TryLoad of (T, path), and what it returns stays registered (null: not found). Made
    /// content that only some scenes use (the menu's painted pictures) costs nothing until then.
    template <typename T>
    static void RegisterLazy(const std::string& path, std::function<std::shared_ptr<T>()> make) {
        RegisterLazyErased(typeid(T), path, [make = std::move(make)]() -> std::shared_ptr<void> { return make(); });
    }
    /// True when (T, path) is registered, made or still waiting to be made (never loads it).
    template <typename T>
    static bool IsRegistered(const std::string& path) {
        return IsRegisteredErased(typeid(T), path);
    }
    static void RegisterTemplate(const std::string& path, Template::Builder builder) {
        Register<Template>(path, std::make_shared<Template>(std::move(builder), path));
    }
    /// The resource registered under a path (not one a loader made), or null.
    template <typename T>
    static std::shared_ptr<T> Registered(const std::string& path) {
        return std::static_pointer_cast<T>(RegisteredErased(typeid(T), path));
    }
    /// Removes a registration (and the cached resource): the loader serves the path again.
    template <typename T>
    static void Unregister(const std::string& path) {
        UnregisterErased(typeid(T), path);
    }

    /// The resource of type T at path, or null (one warning per type and path).
    template <typename T>
    static std::shared_ptr<T> Load(const std::string& path) {
        return std::static_pointer_cast<T>(LoadErased(typeid(T), path));
    }
    /// Like Load, without logging when missing.
    template <typename T>
    static std::shared_ptr<T> TryLoad(const std::string& path) {
        return std::static_pointer_cast<T>(LoadErased(typeid(T), path, /*quiet=*/true));
    }

    /// The path a loaded or registered resource is known under; "" when it is not one.
    static std::string PathOf(const void* resource);

    /// The content directory (absolute).
    static std::filesystem::path contentDir();
    static void SetContentDir(const std::filesystem::path& dir);
    /// contentDir() / relativeFile, with ".." and absolute paths refused (returns empty).
    static std::filesystem::path ContentPath(std::string_view relativeFile);
    /// Reads a text file under the content directory; false (nothing logged) when missing.
    static bool ReadText(std::string_view relativeFile, std::string& out);
    /// Drops every cached resource (registrations and loaders stay).
    static void ClearCache();
    /// Removes every registration, loader and cached resource (tests).
    static void ResetForTests();

private:
    using ErasedLoader = std::function<std::shared_ptr<void>(const std::string&)>;
    static void RegisterLoaderErased(std::type_index type, ErasedLoader loader);
    static void RegisterErased(std::type_index type, const std::string& path, std::shared_ptr<void> resource);
    static void RegisterLazyErased(std::type_index type, const std::string& path,
                                   std::function<std::shared_ptr<void>()> make);
    static bool IsRegisteredErased(std::type_index type, const std::string& path);
    static std::shared_ptr<void> RegisteredErased(std::type_index type, const std::string& path);
    static void UnregisterErased(std::type_index type, const std::string& path);
    static std::shared_ptr<void> LoadErased(std::type_index type, const std::string& path, bool quiet = false);
};

}  // namespace engine
