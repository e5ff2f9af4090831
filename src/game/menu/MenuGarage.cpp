// MenuManager: the showroom (five cars on the stand, paint, tyres), buying cars, and the three
// upgrade tracks (brakes, steering, suspension) bought directly or through the modal window.
#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "engine/store/PlayerPrefs.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "game/menu/MenuManager.h"
#include "game/menu/MenuUi.h"
#include "game/progress/ProgressKeys.h"

#include <string>

namespace game {

using engine::GameObject;
using engine::PlayerPrefs;
using F = ProgressKeys::CarField;
using namespace menu_ui;

namespace {

// The showroom keeps its state in saved progress: the shown car, its ownership, paint, tyres and
// upgrade levels are read again from PlayerPrefs when needed. An action therefore writes its key
// first and runs the Update methods afterwards; a refresh made before the write would draw the old
// value.
int Get(const std::string& key) { return PlayerPrefs::GetInt(key); }
int CarInt(int c, F f) { return Get(ProgressKeys::Car(c, f)); }
int Shown() { return Get(ProgressKeys::CarToShow); }
// A value outside 1 … 4 names no paint or tyre, so callers stop there instead of building a
// resource path from it.
bool IsSwatch(int t) { return t >= 1 && t <= 4; }
// Gives the picture names for swatches 1 … 4. Any other number also yields "d", so callers test
// IsSwatch first.
const char* Letter(int t) { return t == 1 ? "a" : t == 2 ? "b" : t == 3 ? "c" : "d"; }

// Steps a value through first … last with wrap-around.
int Step(int v, int dir, int first, int last) {
    v += dir;
    // Passing one end lands on the other: in the range 1 … 5, 5 + 1 = 6 gives 1, and 1 - 1 = 0
    // gives 5.
    if (v > last) return first;
    if (v < first) return last;
    return v;
}

// Replaces material `slot` of the renderer on `child` of `model`.
void ReplaceMaterial(GameObject* model, const char* child, size_t slot, const std::shared_ptr<engine::Material>& m) {
    auto* r = ChildComponent<engine::MeshRenderer>(model, child);
    if (!r || !m) return;
    // Works on a copy of the whole list and hands it back with one entry changed, so the other
    // slots keep their materials.
    std::vector<std::shared_ptr<engine::Material>> mats = r->sharedMaterials();
    // Writing past the end of the list would be undefined behaviour, so a model with too few
    // materials keeps its look and only logs a warning.
    if (slot >= mats.size()) {
        engine::Debug::LogWarning(model->name() + "/" + child + " has no material " + std::to_string(slot) +
                                  " for the paint");
        return;
    }
    mats[slot] = m;
    r->SetMaterials(std::move(mats));
}

// Track numbers used by all upgrade methods: 0 brakes (stored under Engine), 1 steering
// (Manouvre), 2 suspension. UpdateSection and BuildUpgradeWindow count the same way, so a change
// of order has to be made in all three.
F TrackField(int which) { return which == 0 ? F::Engine : which == 1 ? F::Manouvre : F::Suspension; }

}  // namespace

const char* MenuManager::CarName(int c) {
    static const char* const names[5] = {"道奇", "漫游者", "吉普", "猛禽", "悍马"};
    return ProgressKeys::IsCar(c) ? names[c - 1] : "";
}

// Car 2 costs 1500, car 3 3000, car 4 4500 and car 5 6000. Car 1 and invalid numbers give 0.
int MenuManager::CarPrice(int c) { return c >= 2 && c <= 5 ? 1500 * (c - 1) : 0; }

// --- showroom ---

void MenuManager::InitAllCars() {
    const engine::Vector3 pos = carPosTransform ? carPosTransform->position() : engine::Vector3();
    const engine::Quaternion rot = carPosTransform ? carPosTransform->rotation() : engine::Quaternion::identity();
    for (int c = 1; c <= 5; ++c) {
        auto templ = engine::Resources::Load<engine::Template>("Cars/Visual/Car" + std::to_string(c));
        // A template that does not load leaves a null entry, so car c still sits at index c - 1
        // and later methods skip the missing model.
        car[c - 1] = templ ? engine::Instantiate(templ, pos, rot) : nullptr;
        if (c == 4 && car[1]) {
            engine::Vector3 p = car[1]->transform().position();
            p.y -= 0.35f;
            car[1]->transform().SetPosition(p);
        }
    }
    static const char* const wheelNames[4] = {"FR", "FL", "RR", "RL"};
    // The wheels lie in one flat array, four per car in the order FR, FL, RR, RL. Car 3 has index
    // 2 here, so its wheels take places 8 … 11.
    for (int c = 0; c < 5; ++c)
        for (int w = 0; w < 4; ++w) wheels[c * 4 + w] = Child(car[c].get(), wheelNames[w]);
}

// Shows one model and hides the others. Browsing to an owned car also makes it the chosen car, the
// one whose condition the level gate checks; a car not owned leaves the earlier choice in place.
void MenuManager::VisibleCarToShow() {
    const int c = Shown();
    for (int i = 1; i <= 5; ++i) Show(car[i - 1], i == c);
    if (ProgressKeys::IsCar(c) && CarInt(c, F::Owned) == 1) PlayerPrefs::SetInt(ProgressKeys::ChosenCar, c);
}

// Paints the model of car c with swatch tv. The caller must pass a car from 1 to 5, because c - 1
// indexes the array directly; car 2 with swatch 3 loads "Textures/Car2/3".
void MenuManager::ApplyPaint(int c, int tv) {
    GameObject* model = car[c - 1].get();
    if (!model) return;
    const std::string path = "Textures/Car" + std::to_string(c) + "/" + std::to_string(tv);
    // Car 1 has plain textures as its paints, so its body material stays and only the texture
    // changes. For the other cars the same kind of path holds a complete material that replaces
    // one slot.
    if (c == 1) {
        auto tex = engine::Resources::Load<engine::Texture>(path);
        auto* r = ChildComponent<engine::MeshRenderer>(model, "Body");
        if (!tex || !r || r->sharedMaterials().empty()) return;
        r->materials().front()->mainTexture = tex;
        return;
    }
    auto mat = engine::Resources::Load<engine::Material>(path);
    switch (c) {
        case 2: ReplaceMaterial(model, "Body", 5, mat); break;
        case 3: ReplaceMaterial(model, "Body", 0, mat); break;
        case 4:
            // The paint of car 4 covers two meshes, so both are replaced to keep body and tail in
            // the same colour.
            ReplaceMaterial(model, "Body", 4, mat);
            ReplaceMaterial(model, "Tail", 1, mat);
            break;
        case 5: ReplaceMaterial(model, "Body", 3, mat); break;
    }
}

void MenuManager::UpdateCarTexture() {
    const int c = Shown();
    if (!ProgressKeys::IsCar(c)) return;
    const int tv = CarInt(c, F::Texture);
    if (IsSwatch(tv)) ApplyPaint(c, tv);
}

void MenuManager::UpdateCarTire() {
    const int c = Shown();
    if (!ProgressKeys::IsCar(c)) return;
    const int tv = CarInt(c, F::Tire);
    if (!IsSwatch(tv)) return;
    // Tyre materials are shared by all cars, so the path holds the tyre number but no car number,
    // unlike the paints.
    auto mat = engine::Resources::Load<engine::Material>("TireMaterials/" + std::to_string(tv));
    if (!mat) return;
    for (int w = 0; w < 4; ++w) {
        GameObject* wheel = wheels[(c - 1) * 4 + w].get();
        if (!wheel) continue;
        // The renderer may sit on the wheel object itself or somewhere below it, so the children
        // are searched only when the wheel has none.
        auto* r = wheel->GetComponent<engine::MeshRenderer>();
        if (!r) r = wheel->GetComponentInChildren<engine::MeshRenderer>(true);
        if (r) r->SetMaterial(mat);
    }
}

// Only the saved values 0 and 1 move the sign; any other value leaves it as it was.
void MenuManager::CheckLockSign() {
    const int c = Shown();
    if (!ProgressKeys::IsCar(c)) return;
    const int owned = CarInt(c, F::Owned);
    if (owned == 0)
        Show(carLockSign, true);
    else if (owned == 1)
        Show(carLockSign, false);
}

void MenuManager::UpdateCarName() {
    const int c = Shown();
    if (ProgressKeys::IsCar(c)) SetText(carNameText, CarName(c));
}

void MenuManager::UpdateColorSprites() {
    const int c = Shown();
    if (!ProgressKeys::IsCar(c) || !carTexture) return;
    const int tv = CarInt(c, F::Texture);
    if (!IsSwatch(tv)) return;
    // Car 2 with paint 3 shows "Sprites/Color/2/c". If the picture does not load, the old sprite
    // and its tint both stay.
    if (auto s = engine::Resources::Load<engine::Sprite>("Sprites/Color/" + std::to_string(c) + "/" + Letter(tv))) {
        carTexture->sprite = s;
        carTexture->color = engine::Color::white();  // the scene's empty slot is tinted dark
    }
}

void MenuManager::UpdateTireSprites() {
    const int c = Shown();
    if (!ProgressKeys::IsCar(c) || !carTire) return;
    const int tv = CarInt(c, F::Tire);
    if (!IsSwatch(tv)) return;
    if (auto s = engine::Resources::Load<engine::Sprite>(std::string("Sprites/Tire/") + Letter(tv))) {
        carTire->sprite = s;
        carTire->color = engine::Color::white();
    }
}

// Car 1 has no price and so no buy button. For cars 2 … 5 the button and price follow ownership,
// and an invalid car number changes nothing.
void MenuManager::UpdateAcquiredAndBuy() {
    const int c = Shown();
    if (c == 1) {
        Show(buy, false);
    } else if (c >= 2 && c <= 5) {
        if (CarInt(c, F::Owned) == 1) {
            Show(buy, false);
        } else {
            Show(buy, true);
            SetText(buyCoinText, std::to_string(CarPrice(c)));
        }
    }
}

void MenuManager::UpdateCoinText() { SetText(coinText, std::to_string(Get(ProgressKeys::Coin)) + " 金币"); }

// Saves the new car number before any refresh, since each Update method below reads CarToShow
// itself. Whatever depends on the shown car has to be refreshed here, or it would go on describing
// the previous one.
void MenuManager::StepCar(int dir) {
    PlayClick();
    const int c = Shown();
    // An invalid saved number restarts at car 1 instead of being stepped.
    PlayerPrefs::SetInt(ProgressKeys::CarToShow, ProgressKeys::IsCar(c) ? Step(c, dir, 1, 5) : 1);
    VisibleCarToShow();
    UpdateCarTexture();
    UpdateCarTire();
    CheckLockSign();
    UpdateEngineSection();
    UpdateSuspensionSection();
    UpdateManouvreSection();
    UpdateDamageBar();
    UpdateColorSprites();
    UpdateCarName();
    UpdateTireSprites();
    UpdateAcquiredAndBuy();
}

void MenuManager::LeftCar() { StepCar(-1); }
void MenuManager::RightCar() { StepCar(+1); }

namespace {
// Steps "Car"c + field of the shown car (1 … 4 with wrap-around); false when nothing changed.
bool StepSwatch(F field, int dir) {
    const int c = Shown();
    if (!ProgressKeys::IsCar(c)) return false;
    const std::string key = ProgressKeys::Car(c, field);
    const int v = PlayerPrefs::GetInt(key);
    if (!IsSwatch(v)) return false;
    PlayerPrefs::SetInt(key, Step(v, dir, 1, 4));
    return true;
}
}  // namespace

void MenuManager::StepPaint(int dir) {
    PlayClick();
    // The result is not needed: when nothing was stepped, the two refreshes simply draw the saved
    // paint again.
    StepSwatch(F::Texture, dir);
    UpdateCarTexture();
    UpdateColorSprites();
}

void MenuManager::StepTyre(int dir) {
    PlayClick();
    StepSwatch(F::Tire, dir);
    UpdateCarTire();
    UpdateTireSprites();
}

void MenuManager::ChangeColorLeft() { StepPaint(-1); }
void MenuManager::ChangeColorRight() { StepPaint(+1); }
void MenuManager::ChangeTireLeft() { StepTyre(-1); }
void MenuManager::ChangeTireRight() { StepTyre(+1); }

void MenuManager::BuyCar() {
    upgradeType = "buycar";
    const int c = Shown();
    if (c >= 2 && c <= 5) {
        // An owned car leaves early, so no second payment is taken and no sound is played.
        if (CarInt(c, F::Owned) == 1) return;
        const int price = CarPrice(c);
        const int coins = Get(ProgressKeys::Coin);
        if (coins >= price + 1) {
            PlayPositive();
            PlayerPrefs::SetInt(ProgressKeys::Coin, coins - price);
            PlayerPrefs::SetInt(ProgressKeys::Car(c), 1);
            // The bought car becomes the chosen one at once, without waiting for the player to
            // browse away and back.
            PlayerPrefs::SetInt(ProgressKeys::ChosenCar, c);
        } else {
            PlayNegative();
            upgradeType = "buycar";
            SetText(modal_description, c == 2 ? "你没有足够的硬币来买这辆车!" : "你没有足够的钱买这辆车!");
            SetText(modalTitle, "提示!");
            OpenModalWindow();
            SetNoCoinButton();
        }
    }
    UpdateDamageBar();
    UpdateOilSprites();
    UpdateCoinText();
    CheckLockSign();
    UpdateTireSprites();
    UpdateColorSprites();
    UpdateAcquiredAndBuy();
}

// --- upgrades ---

void MenuManager::UpdateSection(int which) {
    const int c = Shown();
    if (!ProgressKeys::IsCar(c)) return;
    const int lv = CarInt(c, TrackField(which));
    if (lv < 0 || lv > 3) return;
    auto& pictures = which == 0 ? engineUpg : which == 1 ? manouvreUpg : suspensionUpg;
    // Level lv lights the first lv pictures: at level 2, pictures 0 and 1 get upgradedColor and
    // picture 2 gets notUpgradedColor.
    for (int i = 0; i < 3; ++i) SetColor(pictures[i], i < lv ? upgradedColor : notUpgradedColor);
}

void MenuManager::UpdateEngineSection() { UpdateSection(0); }
void MenuManager::UpdateManouvreSection() { UpdateSection(1); }
void MenuManager::UpdateSuspensionSection() { UpdateSection(2); }

// Buys the next level of a track at once. Level and coins are read at the time of the call, so the
// price fits the present state even when the call comes from the window's button.
void MenuManager::Upgrade(int which) {
    const int c = Shown();
    if (!ProgressKeys::IsCar(c)) {
        UpdateSection(which);
        UpdateCoinText();
        return;
    }
    if (CarInt(c, F::Owned) != 1) {
        // A car not owned cannot be upgraded; the window opens with the "purchase" type instead.
        upgradeType = "purchase";
        OpenModalWindow();
        return;
    }
    const std::string key = ProgressKeys::Car(c, TrackField(which));
    const int lv = Get(key);
    // Level 3 is the top, so there is nothing to buy, no coins are taken and no cue is played.
    if (lv >= 0 && lv <= 2) {
        // The levels cost 200, 300 and 400. At level 1 with 350 coins the price is 300, which
        // leaves level 2 and 50 coins.
        const int price = 200 + 100 * lv;
        const int coins = Get(ProgressKeys::Coin);
        if (coins < price) {
            PlayNegative();
        } else {
            PlayPositive();
            PlayerPrefs::SetInt(key, lv + 1);
            PlayerPrefs::SetInt(ProgressKeys::Coin, coins - price);
        }
    }
    UpdateSection(which);
    UpdateCoinText();
}

void MenuManager::EngineUpgrade() { Upgrade(0); }
void MenuManager::ManouvreUpgrade() { Upgrade(1); }
void MenuManager::SuspensionUpgrade() { Upgrade(2); }

// First half of a purchase through the window: it stores the track in upgradeType and the price in
// neededCoin before the window opens. No coins are taken until the window's button calls Upgrade.
void MenuManager::UpgPhase1(int which) {
    const int c = Shown();
    if (!ProgressKeys::IsCar(c) || CarInt(c, F::Owned) != 1) return;
    upgradeType = which == 0 ? "engine" : which == 1 ? "steer" : "susp";
    const int lv = CarInt(c, TrackField(which));
    // Level 3 gives 500, which is no real price: BuildUpgradeWindow reads it as a finished track.
    if (lv >= 0 && lv <= 3) neededCoin = 200 + 100 * lv;
    OpenModalWindow();
}

void MenuManager::EngineUpgPhase1() { UpgPhase1(0); }
void MenuManager::ManouvreUpgPhase1() { UpgPhase1(1); }
void MenuManager::SuspensionUpgPhase1() { UpgPhase1(2); }

void MenuManager::BuildUpgradeWindow(int coins) {
    // Anything other than "engine" or "steer" counts as suspension here.
    const int which = upgradeType == "engine" ? 0 : upgradeType == "steer" ? 1 : 2;
    const int n = neededCoin;
    const std::string N = std::to_string(n);
    if (coins < n) {
        SetText(modal_description,
                which == 0 ? "THIS UPGRADE COSTS " + N + " COINS, YOU DON'T HAVE ENOUGH COINS TO BUY THIS UPGRADE !"
                           : "此升级需要费用 " + N + " 金币, 你没有足够的金币升级这个 !");
        SetText(modalTitle, "你没有足够的金币!");
        SetNoCoinButton();
        return;
    }
    if (n == 500) {
        SetText(modal_description, which == 0 ? "你已经升级了这个技术!" : "您已经升级了此技术!");
        SetText(modalTitle, "提示");
        if (which == 1) engine::Debug::Log("Zaten var");
        Show(modal_Button, false);
        return;
    }
    // The offer of the next level d of the track, in each track's own wording.
    struct Offer {
        const char *ask, *title;
    };
    static constexpr Offer kOffers[3] = {{"您想将您的制动技术提升到 ", "制动技术升级 "},
                                         {"您想将您的转向技术提升到  ", "转向技术升级 "},
                                         {"你想升级你的悬架到  ", "悬架技术升级 "}};
    // Turns the price back into the level on offer: 200 gives 1, 300 gives 2 and 400 gives 3.
    const std::string d = std::to_string(n == 300 ? 2 : n == 400 ? 3 : 1);
    SetText(modal_upgradeCost, N);
    SetText(modal_description, kOffers[which].ask + d + " 需要 " + N + " 金币?");
    SetText(modalTitle, kOffers[which].title + d);
    Show(modal_Button, true);
    if (modal_Button) {
        // The button may be pressed much later, so the listener holds a Ref and tests it before
        // use. The track number is copied, which keeps the offer on its track even if upgradeType
        // changes in the meantime.
        engine::Ref<MenuManager> self(this);
        modal_Button->onClick.AddListener([self, which] {
            if (!self) return;
            self->Upgrade(which);
            self->CloseModal();
        });
    }
}

}  // namespace game
