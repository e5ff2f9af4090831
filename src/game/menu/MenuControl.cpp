#include "game/menu/MenuControl.h"

#include "engine/store/PlayerPrefs.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/menu/MenuBridge.h"
#include "game/menu/MenuManager.h"
#include "game/menu/MenuUi.h"
#include "game/progress/ProgressKeys.h"

namespace game {

using engine::PlayerPrefs;
using namespace menu_ui;

const engine::OperationTable& MenuControl::Operations() const {
    static const auto table = engine::OperationTable::Of<MenuControl>({
        {"OpenOurGames", &MenuControl::OpenOurGames},
        {"CloseOurGames", &MenuControl::CloseOurGames},
        {"OpenQuenbyStorePage", &MenuControl::OpenQuenbyStorePage},
        {"OpenTavernoStorePage", &MenuControl::OpenTavernoStorePage},
        {"NavNext", &MenuControl::NavNext},
        {"NavBack", &MenuControl::NavBack},
        {"PlayLastLevel", &MenuControl::PlayLastLevel},
        {"CheckMoney", &MenuControl::CheckMoney},
    });
    return table;
}

MenuManager* MenuControl::Manager() const {
    return menuManagerObject ? menuManagerObject->GetComponent<MenuManager>() : nullptr;
}

void MenuControl::Start() {
    pageIndex = 2;
    if (textObject) textTitle = textObject->GetComponent<engine::Text>();
    OpenPage();
}

void MenuControl::OpenPage() {
    systemLanguage = MenuManager::language;
    const bool en = systemLanguage == "en";
    if (en) {
        SetText(earnCoinText, "激励视频(+500)");
        SetText(playButtonText, "开始");
        SetText(buyOilButtonText, "打油");
        SetText(buyFixButtonText, "修车");
        SetText(brakingText, "制动");
        SetText(steeringText, "转向");
        SetText(suspansionText, "悬架");
        SetText(descBrakingText, "提高制动灵敏度和速度");
        SetText(descSteeringText, "更灵敏的转向体验");
        SetText(descSuspansionText, "增加悬挂高度和汽车控制");
    }
    if (pageIndex == 1) {
        MenuBridge::ClickSelectBtn("Step1");
        Step1();
    }
    if (pageIndex == 2) {
        MenuBridge::ClickSelectBtn("Step2");
        Step2();
    }
    if (pageIndex == 3) {
        MenuBridge::ClickSelectBtn("Step3");
        Step3();
    }
}

void MenuControl::Step1() {
    pageIndex = 1;
    Show(scrollVehicle, false);
    Show(scrollLevel, false);
    Show(scrollShop, true);
    Show(BackGroundScroll, true);
    Show(nextButtonObj, true);
    Show(playButtonObj, false);
    if (systemLanguage != "en") return;
    title = "升级";
    SetText(textTitle, title);
    SetText(navBack, "修改");
    SetText(navNext, "下一个");
    SetText(earnCoinText, "激励视频(+500)");
    SetText(brakingText, "制动");
    SetText(steeringText, "转向");
    SetText(suspansionText, "悬架");
    SetText(descBrakingText, "提高制动灵敏度和速度");
    SetText(descSteeringText, "更灵敏的转向体验");
    SetText(descSuspansionText, "增加悬挂高度和汽车控制");
}

void MenuControl::Step2() {
    pageIndex = 2;
    Show(scrollVehicle, true);
    Show(scrollLevel, false);
    Show(scrollShop, false);
    Show(BackGroundScroll, false);
    Show(nextButtonObj, true);
    Show(playButtonObj, false);
    if (systemLanguage != "en") return;
    title = "车库";
    SetText(textTitle, title);
    SetText(navBack, "定制");
    SetText(navNext, "下一个");
    SetText(earnCoinText, "激励视频(+500)");
}

void MenuControl::Step3() {
    pageIndex = 3;
    Show(scrollVehicle, false);
    Show(scrollLevel, true);
    Show(scrollShop, false);
    Show(BackGroundScroll, false);
    Show(nextButtonObj, false);
    Show(playButtonObj, true);
    if (systemLanguage != "en") return;
    title = "选择任务";
    SetText(textTitle, title);
    SetText(navBack, "车库");
    SetText(navNext, "开始");
}

void MenuControl::NavNext() {
    if (pageIndex <= 2 && !Shown(carLockSign)) ++pageIndex;
    OpenPage();
}

void MenuControl::NavBack() {
    if (pageIndex <= 1) return;
    const int c = PlayerPrefs::GetInt(ProgressKeys::CarToShow);
    if (c >= 2 && c <= 5 && PlayerPrefs::GetInt(ProgressKeys::Car(c)) != 1) {
        MenuBridge::Tip("请先购买该车辆!", 2.0f);
        return;
    }
    MenuBridge::ClickSelectBtn("UpGradePanel");
    --pageIndex;
    OpenPage();
}

void MenuControl::PlayLastLevel() {
    MenuBridge::ClickSelectBtn("StartGame");
    if (MenuManager* m = Manager()) m->SelectLevel(LastLevel);
}

void MenuControl::CheckMoney() {
    if (Shown(carLockSign) && menuManagerObject) menuManagerObject->SendMessage("BuyCar");
}

void MenuControl::Update() {
    MenuManager* m = Manager();
    if (!m) return;
    SetText(coin, TextOf(m->coinText));
    SetText(coinModal, TextOf(coin));
    SetText(fuel, TextOf(m->fuelText));
    SetText(service, TextOf(m->serviceText));
    SetText(serviceCostText, TextOf(m->serviceCost));
    SetText(fuelCostText, TextOf(m->fuelCost));
    SetText(carName, TextOf(m->carNameText));
    if (carSkin && m->carTexture) carSkin->sprite = m->carTexture->sprite;
    if (carTire && m->carTire) carTire->sprite = m->carTire->sprite;
    LastLevel = m->lastLevel;
}

void MenuControl::OpenOurGames() { Show(OurGames, true); }
void MenuControl::CloseOurGames() { Show(OurGames, false); }
void MenuControl::OpenQuenbyStorePage() { MenuBridge::OpenURL("market://details?id=com.Brenvik.Quenby"); }
void MenuControl::OpenTavernoStorePage() { MenuBridge::OpenURL("market://details?id=com.Taverno.offroad"); }

}  // namespace game
