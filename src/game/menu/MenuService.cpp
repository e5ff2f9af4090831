// MenuManager: fuel refill and repair (in the garage and from the modal window, which then starts
// the level), the modal window with every kind of notice and offer, and the rewarded videos.
#include "engine/core/Debug.h"
#include "engine/store/PlayerPrefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/menu/MenuBridge.h"
#include "game/menu/MenuManager.h"
#include "game/menu/MenuUi.h"
#include "game/progress/ProgressKeys.h"

namespace game {

using engine::PlayerPrefs;
using F = ProgressKeys::CarField;
using namespace menu_ui;

namespace {

// Coins paid for one watched video. The button text in SetNoCoinButton spells out the same 500, so
// the two must change together.
constexpr int kVideoCoins = 500;
constexpr const char* kCoinSuffix = " 金币";

int Coins() { return PlayerPrefs::GetInt(ProgressKeys::Coin); }
// A negative delta charges the player. Nothing here stops the balance at zero, so callers compare
// Coins() with the price first.
void AddCoins(int delta) { PlayerPrefs::SetInt(ProgressKeys::Coin, Coins() + delta); }
int Oil() { return PlayerPrefs::GetInt(ProgressKeys::Oil); }
// Condition of car c, where 100 means no repair is needed. Callers check IsCar(c) before they
// build this key.
int Duration(int c) { return PlayerPrefs::GetInt(ProgressKeys::Car(c, F::Duration)); }

}  // namespace

// --- the modal window ---

void MenuManager::OpenModalWindow() {
    engine::Debug::Log("展示激励视频的界面!");
    // upgradeType selects what the window shows, so a caller sets it before opening, as OilRefill
    // does with "oilcoin". The steps down to the listener removal are common to every kind; the
    // branches below then fill in texts and the action.
    MenuBridge::ClickSelectBtn("ModalWindow" + upgradeType);
    if (modal_upgradeCost) modal_upgradeCost->fontSize = 18;
    Show(progressText, false);
    Show(modalWindow, true);
    Show(modal_close, true);
    // The button is reused by every kind of window. Without this, listeners would pile up and one
    // press would also run the action of an earlier window.
    if (modal_Button) modal_Button->onClick.RemoveAllListeners();
    const int coins = Coins();
    // The listeners capture this reference and test it before the call, because a press or a video
    // result may arrive after the menu object has gone.
    engine::Ref<MenuManager> self(this);
    auto onAction = [this, self](void (MenuManager::*op)()) {
        if (modal_Button)
            modal_Button->onClick.AddListener([self, op] {
                if (self) (self.get()->*op)();
            });
    };
    auto videoOffer = [&] {
        Show(modal_Button, true);
        if (modal_upgradeCost) modal_upgradeCost->fontSize = 18;
        SetText(modal_upgradeCost, "激励视频");
        onAction(&MenuManager::WatchVideoButton);
    };
    // The network is asked again when the notice is chosen.
    auto offlineNotice = [&](const char* text) {
        Show(modal_Button, false);
        Show(modal_close, true);
        SetText(modal_description, MenuBridge::NetworkReachable() ? "没有可用的广告" : text);
    };

    // This is a reference to the shared upgradeType and not a copy, so a change to upgradeType
    // during this function would change the branch tests too.
    const std::string& kind = upgradeType;
    if (kind == "engine" || kind == "steer" || kind == "susp") {
        BuildUpgradeWindow(coins);
        return;
    }
    if (kind == "oil") {
        // One coin buys one percent of fuel: with 35 in the tank the price is 65 coins. A player
        // with 40 coins is then offered a video when online and gets only a notice when offline.
        const int cost = 100 - Oil();
        if (coins < cost && !MenuBridge::NetworkReachable()) {
            offlineNotice("建议连接网络.");
        } else if (coins < cost) {
            // Set for the video offer as well as for the paid offer, so once the coins suffice
            // OilRefill takes its window path and starts the level.
            oilFromGame = true;
            videoOffer();
            SetText(modal_description, "你没有足够的油或硬币来补充！观看视频并赚取金币");
            SetText(modalTitle, "燃料不足!");
        } else {
            oilFromGame = true;
            Show(modal_Button, true);
            SetText(modal_upgradeCost, std::to_string(cost));
            onAction(&MenuManager::OilRefill);
            SetText(modal_description, "你没有足够的机油玩! 点击按钮为 " + std::to_string(cost) + " 金币加油!");
            SetText(modalTitle, "您的汽车机油是空的!");
        }
    } else if (kind == "repair") {
        const int c = PlayerPrefs::GetInt(ProgressKeys::ChosenCar);
        // The window prices the chosen car, which can differ from the one on show in the garage. A
        // car at 70 costs 30 coins; without a valid chosen car the price is 0.
        const int cost = ProgressKeys::IsCar(c) ? 100 - Duration(c) : 0;
        if (coins >= cost) {
            repairFromGame = true;
            Show(modal_Button, true);
            SetText(modal_upgradeCost, std::to_string(cost));
            onAction(&MenuManager::DamageRepair);
            SetText(modal_description, "你的车需要修理才能玩! 点击按钮 " + std::to_string(cost) + " 金币!");
        } else if (MenuBridge::NetworkReachable()) {
            repairFromGame = true;
            videoOffer();
            SetText(modal_description, "你的车撞了，你没有足够的硬币来修理它!");
        } else {
            offlineNotice("建议连接网络!");
        }
    } else if (kind == "purchase" || kind == "buycar" || kind == "oilcoin" || kind == "damagecoin") {
        // These kinds only inform: they choose a text and hide the action button, which leaves
        // closing as the way out.
        const char* text = kind == "purchase" ? "您还没有购买这辆车！您尚未购买此车!"
                           : kind == "buycar" ? "你没有足够的硬币来购买这辆车！观看视频并赚取金币"
                           : kind == "oilcoin" ? "您没有足够的硬币来补充油!"
                                               : "你没有足够的硬币去修车!";
        SetText(modal_description, text);
        Show(modal_Button, false);
    } else {
        return;  // an unknown kind: the window opens empty apart from the common steps
    }
    // Reached by the fuel, repair and notice kinds. The upgrade kinds and an unknown kind return
    // earlier and leave the flag as it was.
    openModalFromGame = false;
}

// Hides the window only; oilFromGame and repairFromGame keep their values.
void MenuManager::CloseModal() { Show(modalWindow, false); }

// Turns the action button into a video offer. It adds a listener without removing others, so it
// relies on the clearing in OpenModalWindow; two calls for one window would request two videos on
// a single press.
void MenuManager::SetNoCoinButton() {
    if (modal_upgradeCost) modal_upgradeCost->fontSize = 18;
    SetText(modal_upgradeCost, "激励视频(+500)");
    Show(modal_Button, true);
    engine::Ref<MenuManager> self(this);
    if (modal_Button)
        modal_Button->onClick.AddListener([self] {
            if (self) self->NotEnoughWatchVideo();
        });
}

void MenuManager::NotEnoughWatchVideo() {
    engine::Ref<MenuManager> self(this);
    MenuBridge::ClickWatchAdBtn("GetCoins", [self] {
        // The reward is paid even when the menu has gone in the meantime.
        if (self) {
            self->CloseModal();
            self->PlayClick();
        }
        // Goes straight to the saved coins and needs no menu object, which is why it stands
        // outside the checks on self. The coin text is refreshed afterwards so that it shows the
        // new sum.
        AddCoins(kVideoCoins);
        if (self) self->UpdateCoinText();
    });
}

void MenuManager::WatchVideoButton() {
    engine::Ref<MenuManager> self(this);
    MenuBridge::ClickWatchAdBtn("GetCoins", [self] {
        if (self) {
            Show(self->modalWindow, false);
            Show(self->modal_Button, false);
            self->PlayClick();
        }
        AddCoins(kVideoCoins);
        if (self) self->UpdateCoinText();
    });
}

// --- fuel ---

void MenuManager::OilRefill() {
    // Read once before any write, because the price depends on the old level. With 30 in the tank
    // and 200 coins, o - 100 is -70 and 130 coins remain; reading the fuel again after the refill
    // would give a price of 0.
    const int o = Oil();
    // The window's paid refill, also through the garage button while the window's offer stands;
    // it only pays with the coins to pay (a closed video offer leaves the flag set).
    if (oilFromGame && Coins() >= 100 - o) {
        // Both buttons go away because the level load starts below, so the player can neither
        // close the window nor pay again from it.
        Show(modal_close, false);
        Show(modal_Button, false);
        PlayerPrefs::SetInt(ProgressKeys::Oil, 100);
        AddCoins(o - 100);
        PlayPositive();
        SetText(modal_description, "加过油了!关卡开启");
        oilFromGame = false;
        Show(progressText, true);
        SetText(progressText, "%0");
        AsyncLevelLoading();
    } else if (o >= 100) {
        PlayNegative();
    } else if (Coins() < 100 - o) {
        // The kind must be set before the window opens, since OpenModalWindow picks its text from
        // it.
        upgradeType = "oilcoin";
        OpenModalWindow();
        PlayNegative();
    } else {
        PlayPositive();
        AddCoins(o - 100);
        PlayerPrefs::SetInt(ProgressKeys::Oil, 100);
    }
    UpdateOilSprites();
    UpdateCoinText();
    engine::Debug::Log("Oil Refill Pressed");
}

void MenuManager::UpdateOilSprites() {
    const std::string pct = "%" + std::to_string(Oil());
    SetText(fuelText, pct);
    SetText(fuelInfo, pct);
    CalculateOilMeter();
}

void MenuManager::CalculateOilMeter() { SetText(fuelCost, std::to_string(100 - Oil()) + kCoinSuffix); }

// --- repair ---

void MenuManager::DamageRepair() {
    // Two cars matter here: the window path repairs ChosenCar, the car to be driven, while the
    // garage path further down repairs CarToShow, the car on display.
    const int chosen = PlayerPrefs::GetInt(ProgressKeys::ChosenCar);
    const int chosenCost = ProgressKeys::IsCar(chosen) ? 100 - Duration(chosen) : 0;
    if (repairFromGame && Coins() >= chosenCost) {
        Show(modal_close, false);
        PlayPositive();
        const int coins = Coins();
        if (ProgressKeys::IsCar(chosen)) {
            const int d = Duration(chosen);
            PlayerPrefs::SetInt(ProgressKeys::Car(chosen, F::Duration), 100);
            // The balance and the old condition were both read before the writes: 90 coins and a
            // condition of 40 leave 90 + 40 - 100 = 30.
            PlayerPrefs::SetInt(ProgressKeys::Coin, coins + d - 100);
        }
        Show(modal_Button, false);
        repairFromGame = false;
        SetText(modal_description, "你的车修好了。游戏正在开启！");
        Show(progressText, true);
        SetText(progressText, "%0");
        AsyncLevelLoading();
    } else {
        // A full car or too few coins changes no saved value and gives the negative sound;
        // otherwise each missing point costs one coin. An invalid car number skips the whole step.
        const int c = PlayerPrefs::GetInt(ProgressKeys::CarToShow);
        if (ProgressKeys::IsCar(c)) {
            const int d = Duration(c);
            if (d >= 100) {
                PlayNegative();
            } else if (Coins() < 100 - d) {
                upgradeType = "damagecoin";
                OpenModalWindow();
                PlayNegative();
            } else {
                PlayPositive();
                PlayerPrefs::SetInt(ProgressKeys::Car(c, F::Duration), 100);
                AddCoins(d - 100);
            }
        }
    }
    UpdateDamageBar();
    UpdateCoinText();
}

// Shows the car on display, so after a window repair of a different chosen car these texts still
// describe the displayed one. An invalid number leaves the old texts standing.
void MenuManager::UpdateDamageBar() {
    const int c = PlayerPrefs::GetInt(ProgressKeys::CarToShow);
    if (!ProgressKeys::IsCar(c)) return;
    SetText(serviceText, "%" + std::to_string(Duration(c)));
    UpdateDamageMeter();
}

void MenuManager::UpdateDamageMeter() {
    const int c = PlayerPrefs::GetInt(ProgressKeys::CarToShow);
    if (!ProgressKeys::IsCar(c)) return;
    SetText(serviceCost, std::to_string(100 - Duration(c)) + kCoinSuffix);
}

// --- after a video that restores fuel or condition (requested through oilDone / repairDone) ---

void MenuManager::AfterVideoOil() {
    // Writes neither fuel nor coins: it only switches the window to its progress display and
    // starts the load.
    Show(modal_Button, false);
    SetText(modal_description, "油加。游戏开始了.");
    Show(progressText, true);
    SetText(progressText, "%0");
    AsyncLevelLoading();
}

void MenuManager::AfterVideoRepair() {
    Show(modal_Button, false);
    SetText(modal_description, "汽车修好了。游戏开始了");
    Show(progressText, true);
    SetText(progressText, "%0");
    AsyncLevelLoading();
}

}  // namespace game
