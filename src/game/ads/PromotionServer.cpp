/*
 * Holds the process-wide settings for fetching promotions and turns finished requests into
 * sprites. The host text is checked before it is stored, since Url later joins it unchanged into
 * an HTTPS link. Callers test Reachable, build a link with Url, run the request with the matching
 * limits, then pass it to DecodePicture and the texture to PromotionSprite. Host and limits live
 * in function-local statics, so they are shared by all callers and built on first use.
 */
#include "game/ads/PromotionServer.h"

#include "engine/core/Debug.h"
#include "engine/net/Network.h"
#include "engine/render/Texture.h"
#include "engine/ui/Sprite.h"

#include <algorithm>
#include <cctype>

namespace game {
namespace {

std::string& Host() {
    static std::string host;
    return host;
}

// Accepts a bracketed IPv6 form or a plain name, each with an optional port. For "[::1]:8443" the
// bracket closes at index 4, the host becomes "::1" and the port "8443". The character tests also
// keep out '/', '@' and '?', which would change the meaning of the link the host is joined into.
bool ValidHostPort(const std::string& s) {
    if (s.empty() || s.size() > 260) return false;
    std::string host = s, port;
    if (s.front() == '[') {
        auto close = s.find(']');
        if (close == std::string::npos) return false;
        host = s.substr(1, close - 1);
        if (host.empty() || !std::all_of(host.begin(), host.end(),
                                         [](unsigned char c) { return std::isxdigit(c) || c == ':' || c == '.'; }))
            return false;
        if (close + 1 < s.size()) {
            if (s[close + 1] != ':') return false;
            port = s.substr(close + 2);
            if (port.empty()) return false;
        }
    } else {
        // The split is at the first colon, so an IPv6 address without brackets is refused:
        // "fe80::1" leaves ":1" as the port, which fails the digit test.
        auto colon = s.find(':');
        if (colon != std::string::npos) {
            host = s.substr(0, colon);
            port = s.substr(colon + 1);
            if (port.empty()) return false;
        }
        if (host.empty() || host.front() == '-' || host.front() == '.' ||
            !std::all_of(host.begin(), host.end(),
                         [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '.'; }))
            return false;
    }
    if (!port.empty()) {
        // At most five digits reach std::stoi, so it cannot overflow; "99999" gets that far and is
        // then refused by the range test.
        if (port.size() > 5 || !std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c); }))
            return false;
        const int p = std::stoi(port);
        if (p < 1 || p > 65535) return false;
    }
    return true;
}

}  // namespace

bool PromotionServer::SetHost(const std::string& hostPort) {
    if (hostPort.empty()) {
        Host().clear();
        return true;
    }
    if (!ValidHostPort(hostPort)) return false;
    Host() = hostPort;
    return true;
}

const std::string& PromotionServer::host() { return Host(); }

bool PromotionServer::Reachable() { return configured() && engine::Network::IsReachable(); }

std::optional<std::string> PromotionServer::Url(const std::string& pathOrLink) {
    if (pathOrLink.rfind("https://", 0) == 0) return pathOrLink;
    if (!configured() || pathOrLink.empty() || pathOrLink.front() != '/') return std::nullopt;
    return "https://" + host() + pathOrLink;
}

namespace {
// The defaults are built by functions so that the first use and Reset start from the same values.
engine::WebRequestOptions DefaultCatalogueLimits() {
    engine::WebRequestOptions o;
    o.maxBodyBytes = 64u << 10;
    o.totalTimeoutMs = 10000;
    return o;
}
engine::WebRequestOptions DefaultPictureLimits() {
    engine::WebRequestOptions o;
    o.maxBodyBytes = 4u << 20;
    o.totalTimeoutMs = 15000;
    return o;
}
engine::WebRequestOptions& CatalogueOptions() {
    static engine::WebRequestOptions o = DefaultCatalogueLimits();
    return o;
}
engine::WebRequestOptions& PictureOptions() {
    static engine::WebRequestOptions o = DefaultPictureLimits();
    return o;
}
}  // namespace

// Limits are returned by value; changing the result affects one request, and only the setters
// change the shared settings.
engine::WebRequestOptions PromotionServer::CatalogueLimits() { return CatalogueOptions(); }
engine::WebRequestOptions PromotionServer::PictureLimits() { return PictureOptions(); }
void PromotionServer::SetCatalogueLimits(const engine::WebRequestOptions& limits) { CatalogueOptions() = limits; }
void PromotionServer::SetPictureLimits(const engine::WebRequestOptions& limits) { PictureOptions() = limits; }
void PromotionServer::Reset() {
    Host().clear();
    CatalogueOptions() = DefaultCatalogueLimits();
    PictureOptions() = DefaultPictureLimits();
}

std::shared_ptr<engine::Texture> PromotionServer::DecodePicture(const engine::WebRequest& request,
                                                                const std::string& what) {
    // The result is tested first because the body counts as picture data only after a successful
    // request.
    if (request.result() != engine::WebRequest::Result::Success) {
        engine::Debug::LogWarning("{}: {} failed: {}", what, request.url(), request.error());
        return nullptr;
    }
    const std::string& bytes = request.text();
    auto texture = engine::Texture::LoadFromMemory(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                                                   request.url());
    if (!texture) engine::Debug::LogWarning("{}: {} is not a picture the game can show", what, request.url());
    return texture;
}

std::shared_ptr<engine::Sprite> PromotionServer::PromotionSprite(const std::shared_ptr<engine::Texture>& texture) {
    // Empty sizes are turned away before the divisions below.
    if (!texture || texture->width() <= 0 || texture->height() <= 0) return nullptr;
    const float w = static_cast<float>(texture->width()), h = static_cast<float>(texture->height());
    // The rectangle is given as fractions of the texture. A 1024 x 512 picture gives about 0.546
    // by 0.754, while a 400 x 300 one is smaller than the limits and is used whole, 1 by 1.
    return std::make_shared<engine::Sprite>(texture,
                                            engine::Rect(0.0f, 0.0f, std::min(559.0f, w) / w, std::min(386.0f, h) / h));
}

}  // namespace game
