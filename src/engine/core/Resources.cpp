/*
 * Finds resources by type and path in one registry guarded by a mutex, and resolves files under
 * the content directory. A load looks at ready registrations, then the cache, then a lazy maker,
 * then the loader of the type, and a result is stored for the next call. Makers and loaders run
 * with the mutex released, because they may call back into this code and std::mutex cannot be
 * locked twice by one thread. Changing a registration also drops the cached copy and the memory of
 * a warning for that key.
 */
#include "engine/core/Resources.h"

#include "engine/core/Debug.h"
#include "engine/core/SceneLoader.h"

#include <cxxabi.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <system_error>

#ifndef RB_DEFAULT_CONTENT_DIR
// Last resort of DefaultContentDir; the build can define another directory.
#define RB_DEFAULT_CONTENT_DIR "content"
#endif

namespace engine {

namespace {

using Key = std::pair<std::type_index, std::string>;

// The maps are keyed by type and path together, so a texture and a clip may share one path. Access
// goes through the mutex.
struct Registry {
    std::mutex mutex;
    std::map<std::type_index, std::function<std::shared_ptr<void>(const std::string&)>> loaders;
    std::map<Key, std::shared_ptr<void>> registered;
    std::map<Key, std::function<std::shared_ptr<void>()>> lazy;  // made on first load, then registered
    std::map<Key, std::shared_ptr<void>> cache;
    // Keys already reported as missing, which limits the log to one warning until the key or the
    // whole set is cleared.
    std::set<Key> warned;
    std::filesystem::path contentDir;
    bool contentDirSet = false;
};

// Created on first use, so registrations made during static initialization find it ready.
Registry& R() {
    static Registry r;
    return r;
}

std::string TypeName(std::type_index t) {
    int status = 0;
    char* d = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status);
    std::string out = (status == 0 && d) ? d : t.name();
    // __cxa_demangle allocates with malloc, so the caller frees the buffer; freeing null on
    // failure does nothing.
    std::free(d);
    return out;
}

std::filesystem::path DefaultContentDir() {
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("RIDGEBACK_CONTENT_DIR"); env && *env) return env;
    // Installed: content/ next to the binary.
    std::error_code ec;
    // On Linux this link names the running binary. Where it cannot be read, ec is set and the
    // built-in default is used.
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        auto beside = exe.parent_path() / "content";
        if (std::filesystem::is_directory(beside, ec)) return beside;
    }
    return RB_DEFAULT_CONTENT_DIR;
}

}  // namespace

void Resources::RegisterLoaderErased(std::type_index type, ErasedLoader loader) {
    std::lock_guard<std::mutex> lock(R().mutex);
    R().loaders[type] = std::move(loader);
}

void Resources::RegisterErased(std::type_index type, const std::string& path, std::shared_ptr<void> resource) {
    std::lock_guard<std::mutex> lock(R().mutex);
    Key k{type, path};
    R().registered[k] = std::move(resource);
    // A waiting maker for the same key must go, or IsRegisteredErased would still see it after the
    // ready resource is gone.
    R().lazy.erase(k);
    R().cache.erase(k);
    R().warned.erase(k);
}

void Resources::RegisterLazyErased(std::type_index type, const std::string& path,
                                   std::function<std::shared_ptr<void>()> make) {
    std::lock_guard<std::mutex> lock(R().mutex);
    Key k{type, path};
    // LoadErased looks here first, so an old entry left in place would hide the new maker.
    R().registered.erase(k);
    R().lazy[k] = std::move(make);
    R().cache.erase(k);
    R().warned.erase(k);
}

std::shared_ptr<void> Resources::RegisteredErased(std::type_index type, const std::string& path) {
    std::lock_guard<std::mutex> lock(R().mutex);
    // Makers that have not run yet are not looked at, so a waiting lazy entry gives null here.
    auto it = R().registered.find(Key{type, path});
    return it != R().registered.end() ? it->second : nullptr;
}

void Resources::UnregisterErased(std::type_index type, const std::string& path) {
    std::lock_guard<std::mutex> lock(R().mutex);
    Key k{type, path};
    R().registered.erase(k);
    R().lazy.erase(k);
    R().cache.erase(k);
    R().warned.erase(k);
}

bool Resources::IsRegisteredErased(std::type_index type, const std::string& path) {
    std::lock_guard<std::mutex> lock(R().mutex);
    Key k{type, path};
    return R().registered.count(k) != 0 || R().lazy.count(k) != 0;
}

// Selects the source under the lock, runs it unlocked, then locks again to store the result.
std::shared_ptr<void> Resources::LoadErased(std::type_index type, const std::string& path, bool quiet) {
    std::function<std::shared_ptr<void>(const std::string&)> loader;
    std::function<std::shared_ptr<void>()> make;
    Key k{type, path};
    {
        std::lock_guard<std::mutex> lock(R().mutex);
        if (auto it = R().registered.find(k); it != R().registered.end()) return it->second;
        if (auto it = R().cache.find(k); it != R().cache.end()) return it->second;
        if (auto it = R().lazy.find(k); it != R().lazy.end()) {
            // Taken out of the map while locked, so no second call can run the same maker. If it
            // returns null, the next load goes to the type's loader.
            make = std::move(it->second);
            R().lazy.erase(it);
        } else if (auto it2 = R().loaders.find(type); it2 != R().loaders.end()) {
            loader = it2->second;
        }
    }
    if (make) {
        // Outside the lock: a maker may register or load others (and register this one itself).
        std::shared_ptr<void> made = make();
        std::lock_guard<std::mutex> lock(R().mutex);
        // A resource the maker registered under its own key wins over the one it returned.
        if (auto it = R().registered.find(k); it != R().registered.end()) return it->second;
        if (made) {
            R().registered[k] = made;
            return made;
        }
        if (!quiet && R().warned.insert(k).second)
            Debug::LogWarning("Resource '{}' of type {} not found", path, TypeName(type));
        return nullptr;
    }
    std::shared_ptr<void> res;
    // An empty path never reaches a loader and counts as not found.
    if (loader && !path.empty()) res = loader(path);  // outside the lock: loaders may load others
    // Templates without a loader of their own come from <path>.template.json.
    if (!res && !loader && type == std::type_index(typeid(Template)) && !path.empty())
        res = SceneLoader::LoadTemplateFile(path);
    std::lock_guard<std::mutex> lock(R().mutex);
    if (res) {
        R().cache[k] = res;
        return res;
    }
    // insert reports true the first time only, and a quiet miss leaves the key unmarked, so a
    // later Load still warns.
    if (!quiet && R().warned.insert(k).second) {
        Debug::LogWarning("Resource '{}' of type {} not found", path, TypeName(type));
    }
    return nullptr;
}

// Compares addresses in a linear walk, registered entries before cached ones. A resource known
// under several paths gives the first match in key order.
std::string Resources::PathOf(const void* resource) {
    if (!resource) return {};
    std::lock_guard<std::mutex> lock(R().mutex);
    for (const auto* m : {&R().registered, &R().cache})
        for (const auto& [k, v] : *m)
            if (v.get() == resource) return k.second;
    return {};
}

std::filesystem::path Resources::contentDir() {
    std::lock_guard<std::mutex> lock(R().mutex);
    // The default is worked out once and kept, so changing the environment variable later has no
    // effect.
    if (!R().contentDirSet) {
        std::error_code ec;
        auto dir = DefaultContentDir();
        auto abs = std::filesystem::absolute(dir, ec);
        R().contentDir = ec ? dir : abs;
        R().contentDirSet = true;
    }
    return R().contentDir;
}

void Resources::SetContentDir(const std::filesystem::path& dir) {
    std::error_code ec;
    auto abs = std::filesystem::absolute(dir, ec);
    std::lock_guard<std::mutex> lock(R().mutex);
    R().contentDir = ec ? dir : abs;
    R().contentDirSet = true;
    // Cached resources may come from the old directory; registered ones do not depend on it and
    // stay.
    R().cache.clear();
    R().warned.clear();
}

std::filesystem::path Resources::ContentPath(std::string_view relativeFile) {
    std::filesystem::path rel{std::string(relativeFile)};
    bool bad = relativeFile.empty() || rel.is_absolute() || rel.has_root_name() || rel.has_root_directory();
    // Whole path parts are compared, so "a/../b" is refused while "a..b/c" passes.
    for (const auto& part : rel)
        if (part == "..") bad = true;
    if (bad) {
        Debug::LogError("Content path '{}' refused: it must be relative and stay inside the content directory",
                        relativeFile);
        return {};
    }
    return contentDir() / rel;
}

bool Resources::ReadText(std::string_view relativeFile, std::string& out) {
    auto p = ContentPath(relativeFile);
    if (p.empty()) return false;
    // One read into a string of the file's size (level files are hundreds of kilobytes).
    std::ifstream in(p, std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamoff size = in.tellg();
    if (size < 0) return false;
    out.resize(static_cast<std::size_t>(size));
    in.seekg(0);
    // A short read puts the stream in a failed state, which ends the loop below at once. A full
    // read leaves it good, and the loop looks for more.
    in.read(out.data(), size);
    out.resize(static_cast<std::size_t>(in.gcount()));  // a file that shrank meanwhile: what is there
    // A file that grew meanwhile: the rest too.
    for (char buf[4096]; in.read(buf, sizeof buf) || in.gcount() > 0;)
        out.append(buf, static_cast<std::size_t>(in.gcount()));
    return true;
}

void Resources::ClearCache() {
    std::lock_guard<std::mutex> lock(R().mutex);
    R().cache.clear();
    R().warned.clear();
}

// The content directory is kept as it was set.
void Resources::ResetForTests() {
    std::lock_guard<std::mutex> lock(R().mutex);
    R().loaders.clear();
    R().registered.clear();
    R().lazy.clear();
    R().cache.clear();
    R().warned.clear();
}

}  // namespace engine
