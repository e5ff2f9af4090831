/*
 * Checks a link, rewrites it where needed and starts xdg-open with it. DesktopLinkFor decides and
 * has no side effects beyond filling in the reason; LaunchURL starts the child from its result and
 * leaves a detached thread to collect the exit status. When the link is refused or the start
 * fails, the returned LinkLaunch has started false and a future that is not valid, so started must
 * be checked before exitStatus is used.
 */
#include "engine/net/OpenURL.h"

#include "engine/core/Debug.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>
#include <thread>

extern char** environ;

namespace engine {
namespace {

constexpr std::string_view kStoreDetails = "market://details?id=";
constexpr std::string_view kStoreWebPage = "https://play.google.com/store/apps/details?id=";

// The casts matter: std::tolower is undefined for negative values, which a plain char above 127
// can be.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

// An Android package name: letters, digits, '_' and '.', not starting with '.'.
bool IsPackageName(std::string_view id) {
    // These limits also keep characters such as '&' and '#' out, so the id cannot add anything to
    // the store page's query.
    if (id.empty() || id.size() > 255 || id.front() == '.') return false;
    return std::all_of(id.begin(), id.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'; });
}

}  // namespace

std::optional<std::string> DesktopLinkFor(std::string_view url, std::string* why) {
    auto refuse = [&](const char* reason) -> std::optional<std::string> {
        if (why) *why = reason;
        return std::nullopt;
    };
    if (StartsWithNoCase(url, "https://")) {
        if (url.size() == 8) return refuse("the link has no host");
        return std::string(url);
    }
    if (StartsWithNoCase(url, "market:")) {
        if (!StartsWithNoCase(url, kStoreDetails)) return refuse("only market://details?id=<package> links are opened");
        std::string_view id = url.substr(kStoreDetails.size());
        if (!IsPackageName(id)) return refuse("the store link does not name a package");
        return std::string(kStoreWebPage) + std::string(id);
    }
    return refuse("only https: and market: links are opened");
}

LinkLaunch LaunchURL(std::string_view url) {
    LinkLaunch launch;
    std::string why;
    std::optional<std::string> link = DesktopLinkFor(url, &why);
    if (!link) {
        Debug::LogWarning("OpenURL: refused '{}': {}", url, why);
        return launch;
    }
    std::string program = "xdg-open";
    // argv needs writable char pointers, hence the local string; both strings outlive the spawn
    // call.
    char* argv[] = {program.data(), link->data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns the error number instead of setting errno, so rc is what strerror gets.
    const int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
    if (rc != 0) {
        Debug::LogWarning("OpenURL: cannot start xdg-open for {}: {}", *link, std::strerror(rc));
        return launch;
    }
    Debug::Log("OpenURL: {}", *link);
    auto promise = std::make_shared<std::promise<int>>();
    launch.exitStatus = promise->get_future().share();
    launch.started = true;
    // Waiting here keeps the caller from blocking and leaves no zombie process. The captured
    // shared_ptr keeps the promise alive after LaunchURL returns.
    std::thread([pid, promise] {
        int status = 0;
        pid_t r;
        // A signal can interrupt waitpid before the child has ended; then it is called again.
        do {
            r = waitpid(pid, &status, 0);
        } while (r < 0 && errno == EINTR);
        // An exit with code 3 gives 3; a child killed by a signal, or a failed wait, gives -1.
        promise->set_value(r == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    }).detach();
    return launch;
}

bool OpenURL(std::string_view url) { return LaunchURL(url).started; }

}  // namespace engine
