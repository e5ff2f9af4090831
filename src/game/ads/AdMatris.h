#pragma once
// A rotating cross-promotion panel fed by the catalogue "/ad/AdMatris.json" of the promotion
// server. The catalogue names the maker's games and, per game, which of them this game promotes:
//
//   { "games": [ { "gameID": "7", "gameTitle": "Transport", "imageLink": "/reklam/reklam2.png",
//                  "gameLink": "market://details?id=com.Selkirra.transport" }, … ],
//     "ads": [ "1,0", "0,1" ] }
//
// "ads" entry GameID lists indices into "games". Picture links are paths on the promotion server
// (or https: links); game links are opened with OpenURL (https: and store links only). A catalogue
// that is not of this form (or over its limits) is logged and the lists stay as the scene set them.
//
// Scene set-up: AdvertiseGUI = the panel (hidden at start), AdvertiseButton = the object whose
// Image shows the picture; its button calls OpenGamePage, the close button CloseAdvertiseScreen.

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

#include <string>
#include <vector>

namespace engine {
class GameObject;
}

namespace game {

class AdMatris final : public engine::Component {
public:
    static constexpr const char* kCataloguePath = "/ad/AdMatris.json";
    static constexpr std::size_t kMaxGames = 64;
    static constexpr std::size_t kMaxText = 512;

    bool AdvertiseActive = false;  ///< Enables the rotation (scene)
    int GameID = 0;                ///< Which "ads" entry belongs to this game (scene)
    int ProcessCounter = 0;        ///< Rotation position
    std::vector<std::string> sChar{","};
    std::string adsString;
    std::vector<std::string> adsToShowString;
    std::vector<int> adsToShowInt;
    std::string currentImageURL;
    std::string currentAppURL;
    engine::Ref<engine::GameObject> AdvertiseButton;  ///< Its Image shows the picture (scene)
    engine::Ref<engine::GameObject> AdvertiseGUI;     ///< The panel (scene)
    std::vector<std::string> data_gameID;
    std::vector<std::string> data_gameTitle;
    std::vector<std::string> data_imageLink;
    std::vector<std::string> data_gameLink;
    std::vector<std::string> data_ads;
    bool sw = false;  ///< The panel may show the next picture

    void Start() override;
    void Update() override;
    engine::Coroutine LoadCatalogue();
    /// Fills the five lists from a catalogue text; false (logged, lists unchanged) when malformed.
    bool Processjson(const std::string& text);
    void SelectAdvertiseToShow();
    void Processing();
    engine::Coroutine LoadImage(std::string url);
    void OpenAdvertiseScreen();
    void CloseAdvertiseScreen();
    void OpenGamePage();

    /// True once the catalogue request finished (either way).
    bool catalogueDone() const { return catalogueDone_; }
    /// Pictures that arrived and were shown.
    int picturesShown() const { return picturesShown_; }

    const engine::OperationTable& Operations() const override;
    const engine::FieldTable& Fields() const override;

private:
    bool catalogueDone_ = false;
    int picturesShown_ = 0;
};

}  // namespace game
