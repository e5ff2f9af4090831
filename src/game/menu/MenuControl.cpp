/*
 * Runs the menu as a flow of three pages: 1 shop, 2 vehicles, 3 levels. NavNext and NavBack move
 * pageIndex and call OpenPage, which reports the step and lets Step show and hide the page's
 * objects from a table. Update copies labels and pictures from MenuManager each frame, so those
 * values belong to the manager and are only mirrored here.
 */
#include "game/menu/MenuControl.h"

#include "engine/store/PlayerPrefs.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/menu/MenuBridge.h"
#include "game/menu/MenuManager.h"
#include "game/menu/MenuUi.h"
#include "game/progress/ProgressKeys.h"

#include <string>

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

// Looks the component up on each call and may return null, which Update and PlayLastLevel both
// test for.
MenuManager* MenuControl::Manager() const {
    return menuManagerObject ? menuManagerObject->GetComponent<MenuManager>() : nullptr;
}

// pageIndex is set before OpenPage, so the flow opens on the vehicle page whatever the scene
// stored.
void MenuControl::Start() {
    pageIndex = 2;
    if (textObject) textTitle = textObject->GetComponent<engine::Text>();
    OpenPage();
}

namespace {

// What each page of the flow shows and, in the game's language, the labels it writes.
struct FlowPage {
    bool vehicle, level, shop, backdrop, next, play;  // scrollVehicle … playButtonObj shown
    const char *title, *back, *forward;               // title, "back" and "next" labels
    bool coinOffer, shopLabels;                       // also the coin offer, the six upgrade labels
};
// Indexed by page - 1. For page 2 the second row shows scrollVehicle and the next button, and
// hides the level list, shop, backdrop and play button.
constexpr FlowPage kFlowPages[3] = {
    {false, false, true, true, true, false, "升级", "修改", "下一个", true, true},
    {true, false, false, false, true, false, "车库", "定制", "下一个", true, false},
    {false, true, false, false, false, true, "选择任务", "车库", "开始", false, false},
};

}  // namespace

void MenuControl::WriteShopLabels() {
    SetText(brakingText, "制动");
    SetText(steeringText, "转向");
    SetText(suspansionText, "悬架");
    SetText(descBrakingText, "提高制动灵敏度和速度");
    SetText(descSteeringText, "更灵敏的转向体验");
    SetText(descSuspansionText, "增加悬挂高度和汽车控制");
}

void MenuControl::OpenPage() {
    systemLanguage = MenuManager::language;
    if (systemLanguage == "en") {
        SetText(earnCoinText, "激励视频(+500)");
        SetText(playButtonText, "开始");
        SetText(buyOilButtonText, "打油");
        SetText(buyFixButtonText, "修车");
        WriteShopLabels();
    }
    // Each step sets pageIndex to its own page, so exactly one runs for a page of 1 to 3.
    for (int page = 1; page <= 3; ++page)
        if (pageIndex == page) {
            MenuBridge::ClickSelectBtn("Step" + std::to_string(page));
            Step(page);
        }
}

// page must be 1 to 3, as it indexes the table unchecked.
void MenuControl::Step(int page) {
    pageIndex = page;
    const FlowPage& p = kFlowPages[page - 1];
    Show(scrollVehicle, p.vehicle);
    Show(scrollLevel, p.level);
    Show(scrollShop, p.shop);
    Show(BackGroundScroll, p.backdrop);
    Show(nextButtonObj, p.next);
    Show(playButtonObj, p.play);
    // Visibility is already set by now; for other languages Step leaves the labels as they are.
    if (systemLanguage != "en") return;
    title = p.title;
    SetText(textTitle, title);
    SetText(navBack, p.back);
    SetText(navNext, p.forward);
    if (p.coinOffer) SetText(earnCoinText, "激励视频(+500)");
    if (p.shopLabels) WriteShopLabels();
}

// Moves on only from page 1 or 2 and with the lock sign hidden; otherwise the same page is opened,
// and reported, again.
void MenuControl::NavNext() {
    if (pageIndex <= 2 && !Shown(carLockSign)) ++pageIndex;
    OpenPage();
}

void MenuControl::NavBack() {
    if (pageIndex <= 1) return;
    // Cars 2 to 5 count as bought only when their key holds 1. With car 3 selected and its key at
    // 0, the notice appears and the page stays.
    const int c = PlayerPrefs::GetInt(ProgressKeys::CarToShow);
    if (c >= 2 && c <= 5 && PlayerPrefs::GetInt(ProgressKeys::Car(c)) != 1) {
        MenuBridge::Tip("请先购买该车辆!", 2.0f);
        return;
    }
    MenuBridge::ClickSelectBtn("UpGradePanel");
    --pageIndex;
    OpenPage();
}

// The start is reported even when no manager is found. LastLevel is the copy made by the latest
// Update.
void MenuControl::PlayLastLevel() {
    MenuBridge::ClickSelectBtn("StartGame");
    if (MenuManager* m = Manager()) m->SelectLevel(LastLevel);
}

// Compares no amounts itself: while the lock sign is shown it sends BuyCar to the manager's
// object.
void MenuControl::CheckMoney() {
    if (Shown(carLockSign) && menuManagerObject) menuManagerObject->SendMessage("BuyCar");
}

void MenuControl::Update() {
    MenuManager* m = Manager();
    if (!m) return;
    // Must come before coinModal, which reads its text back from coin.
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
