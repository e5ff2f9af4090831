#pragma once
// Opening links in the desktop's browser: xdg-open is started directly with the link as its one
// argument (no shell sees it). Only https: links and store links market://details?id=<package>
// are opened; a store link opens the store's web page of that package. Anything else (file:,
// javascript:, http:, other market: forms) is refused with a warning.
//
//   engine::OpenURL("market://details?id=com.Selkirra.transport");

#include <future>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// The link handed to xdg-open for `url`, or nullopt (why says what is wrong) when refused.
std::optional<std::string> DesktopLinkFor(std::string_view url, std::string* why = nullptr);

struct LinkLaunch {
    bool started = false;                ///< xdg-open was started
    std::shared_future<int> exitStatus;  ///< Its exit status (-1 when it ended abnormally)
};

/// Starts xdg-open for an allowed link; the child is reaped in the background.
LinkLaunch LaunchURL(std::string_view url);
/// LaunchURL, for game code: true when the link was handed on.
bool OpenURL(std::string_view url);

}  // namespace engine
