#pragma once
// The promotion screen before a level's retry: one of five pictures from the promotion server,
// shown in at most five level attempts over the life of the installation ("AdCounter"). It ends
// by sending the level controller its "RetryButton" message.
//
// Scene set-up: a component on an object of the level scene, with AdvertiseGUI = the promotion
// panel (hidden at start; its Image shows the picture, or the Image of AdvertiseImage when set)
// and GameManagerObject = the level controller's object; the retry button calls OpenAdvertise,
// the panel's close button CloseAdvertise, its picture button OpenGamePage.

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

#include <memory>
#include <string>

namespace engine {
class GameObject;
class Sprite;
}  // namespace engine

namespace game {

class AdvertiseSystem final : public engine::Component {
public:
    static constexpr const char* kCounterKey = "AdCounter";
    static constexpr const char* kGamePage = "market://details?id=com.Selkirra.transport";

    std::string url1 = "/reklam/reklam.png";
    std::string url2 = "/reklam/reklam2.png";
    std::string url3 = "/reklam/reklam3.png";
    std::string url4 = "/reklam/reklam4.png";
    std::string url5 = "/reklam/reklam5.png";
    engine::Ref<engine::GameObject> AdvertiseGUI;       ///< The promotion screen (scene)
    engine::Ref<engine::GameObject> GameManagerObject;  ///< Receives "RetryButton" (scene)
    /// The object whose Image shows the picture when it is not AdvertiseGUI itself (a picture
    /// element inside the screen's backdrop); unset: AdvertiseGUI's Image (scene, optional).
    engine::Ref<engine::GameObject> AdvertiseImage;
    int AdCounter = 0;  ///< Screens counted so far ("AdCounter")
    bool sw = false;    ///< This scene's screen was counted

    void Start() override;
    /// Fetches one picture and puts it on the screen (hidden until OpenAdvertise).
    engine::Coroutine LoadAdvertise(std::string url);
    void OpenAdvertise();
    void CloseAdvertise();
    void OpenGamePage();
    void RenderSelect() {}

    /// The picture fetched for this scene, null until (and unless) it arrived.
    const std::shared_ptr<engine::Sprite>& picture() const { return picture_; }
    /// The path fetched at set-up ("" when none).
    const std::string& fetched() const { return fetched_; }
    /// True while the picture request runs.
    bool isLoading() const { return loading_; }

    const engine::OperationTable& Operations() const override;
    const engine::FieldTable& Fields() const override;

private:
    void SendRetry();
    std::shared_ptr<engine::Sprite> picture_;
    std::string fetched_;
    bool loading_ = false;
};

}  // namespace game
