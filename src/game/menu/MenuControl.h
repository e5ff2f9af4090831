#pragma once
// MenuControl: the guided three-page flow over the garage — page 1 the upgrade shop, page 2 the
// car on its stand, page 3 the level choice — with a title, "back" and "next" buttons and, on the
// last page, a play button for the last open level. It mirrors the garage's coin, fuel, repair
// and car displays into its own labels every frame and opens the panel of the maker's other
// games with two store links.

#include "engine/core/Component.h"
#include "engine/core/FieldTable.h"
#include "engine/core/GameObject.h"

#include <string>

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace game {

class MenuManager;

class MenuControl final : public engine::Component {
public:
    // Page content (scene).
    engine::Ref<engine::GameObject> scrollShop, scrollVehicle, scrollLevel, BackGroundScroll;
    engine::Ref<engine::GameObject> nextButtonObj, playButtonObj, carLockSign, textObject;
    engine::Ref<engine::Text> textTitle;
    std::string title = "金币";
    engine::Ref<engine::Text> navBack, navNext;
    engine::Ref<engine::Text> earnCoinText, playButtonText, buyOilButtonText, buyFixButtonText, brakingText,
        steeringText, suspansionText, descBrakingText, descSteeringText, descSuspansionText;
    // Mirrors of the garage displays (scene).
    engine::Ref<engine::Text> coin, coinModal, fuel, service, serviceCostText, fuelCostText, carName;
    engine::Ref<engine::Image> carSkin, carTire;
    int LastLevel = 0;
    int pageIndex = 2;
    std::string systemLanguage;
    engine::Ref<engine::GameObject> menuManagerObject;
    engine::Ref<engine::GameObject> OurGames;

    void Start() override;
    void Update() override;
    const engine::OperationTable& Operations() const override;
    const engine::FieldTable& Fields() const override;

    void OpenOurGames();
    void CloseOurGames();
    void OpenQuenbyStorePage();
    void OpenTavernoStorePage();
    void NavNext();
    void NavBack();
    void PlayLastLevel();
    void CheckMoney();

private:
    MenuManager* Manager() const;
    void OpenPage();
    void Step(int page);  // Step1 … Step3 of the flow: 1 shop, 2 garage, 3 level choice
    void WriteShopLabels();
};

}  // namespace game
