#pragma once
// Where the promotions come from: the host (and port) of the promotion server, a setting of the
// program (--promo-server HOST[:PORT]; default none). Without a server nothing is fetched and the
// promotions behave as without network. The catalogue and pictures come over HTTPS only, with
// the limits below; a picture is decoded with the engine's size limits.

#include "engine/net/WebRequest.h"

#include <memory>
#include <optional>
#include <string>

namespace engine {
class Texture;
class Sprite;
}  // namespace engine

namespace game {

class PromotionServer {
public:
    /// "host", "host:port" or "[v6]:port"; empty clears it. False (and nothing set) for text that
    /// is not a host name or address with an optional port 1 … 65535.
    static bool SetHost(const std::string& hostPort);
    static const std::string& host();
    static bool configured() { return !host().empty(); }
    /// Network reachable and a server set.
    static bool Reachable();
    /// "https://<host><path>" for a path starting with '/'; an https: link as it is; else nullopt.
    static std::optional<std::string> Url(const std::string& pathOrLink);

    static engine::WebRequestOptions CatalogueLimits();  ///< 64 KB, 10 s unless set
    static engine::WebRequestOptions PictureLimits();    ///< 4 MB, 15 s unless set
    static void SetCatalogueLimits(const engine::WebRequestOptions& limits);
    static void SetPictureLimits(const engine::WebRequestOptions& limits);
    /// No server, default limits (tests).
    static void Reset();

    /// The picture of a finished request, or null with a warning naming `what` (failed request,
    /// not a picture, too large).
    static std::shared_ptr<engine::Texture> DecodePicture(const engine::WebRequest& request, const std::string& what);
    /// The promotion sprite: the pixel rectangle (0, 0, 559, 386) of the picture (clipped to it).
    static std::shared_ptr<engine::Sprite> PromotionSprite(const std::shared_ptr<engine::Texture>& texture);
};

}  // namespace game
