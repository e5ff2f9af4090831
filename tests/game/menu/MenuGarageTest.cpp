// The garage: stepping through the cars, paint and tyres, buying cars, the three upgrade tracks
// directly and through the confirmation window.
#include "MenuFixture.h"

#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

namespace game::testing {
namespace {

using F = ProgressKeys::CarField;

// The garage keeps two cars apart in the store: CarToShow is the one on the stand, ChosenCar the
// one to be driven. Many checks below exist to catch a mix-up of the two.
class MenuGarageTest : public MenuFixture {
protected:
    // Writes the balance straight to the store, past any earning or spending, so a press starts
    // from an exact amount.
    void Coins(int n) { Set("Coin", n); }
};

TEST_F(MenuGarageTest, CarsWrapAroundAndOnlyOwnedCarsBecomeTheChosenCar) {
    Build();
    // One step left of car 1 wraps to car 5. The stand follows, but the choice stays on car 1.
    menu->LeftCar();
    EXPECT_EQ(Int("CarToShow"), 5);
    EXPECT_EQ(Int("ChosenCar"), 1) << "car 5 is not owned";
    EXPECT_EQ(menu->carNameText->text, "悍马");
    EXPECT_TRUE(menu->carLockSign->activeSelf());
    EXPECT_TRUE(menu->buy->activeSelf());
    EXPECT_EQ(menu->buyCoinText->text, "6000");
    menu->RightCar();
    EXPECT_EQ(Int("CarToShow"), 1);
    EXPECT_FALSE(menu->carLockSign->activeSelf());
    EXPECT_FALSE(menu->buy->activeSelf());
    // With car 3 owned, the two steps pass car 2, which is not owned and leaves the choice at 1,
    // and end on car 3, which becomes the choice.
    Set("Car3", 1);
    menu->RightCar();
    menu->RightCar();
    EXPECT_EQ(Int("ChosenCar"), 3);
    Set("CarToShow", 9);
    menu->RightCar();
    EXPECT_EQ(Int("CarToShow"), 1) << "a stored value outside 1..5 becomes 1";
}

TEST_F(MenuGarageTest, PaintAndTyresWrapAroundAlsoOnCarsNotOwned) {
    Build();
    // Written after Build and without a frame in between: the paint and tyre operations must read
    // the store at the moment of the press.
    Set("CarToShow", 4);  // not owned
    // Paint starts at its upper end and tyres at their lower end, so the first press of each has
    // to wrap: paint 4 to 1 and back to 4, tyre 1 to 4 and back to 1.
    Set("Car4Texture", 4);
    Set("Car4Tire", 1);
    menu->ChangeColorRight();
    EXPECT_EQ(Int("Car4Texture"), 1);
    menu->ChangeColorLeft();
    EXPECT_EQ(Int("Car4Texture"), 4);
    menu->ChangeTireLeft();
    EXPECT_EQ(Int("Car4Tire"), 4);
    menu->ChangeTireRight();
    EXPECT_EQ(Int("Car4Tire"), 1);
    EXPECT_EQ(Int("Coin"), 100) << "free of charge";
    // Zero is no valid paint number. It is neither stepped nor repaired, yet the press still makes
    // its click.
    Set("Car4Texture", 0);
    menu->ChangeColorRight();
    EXPECT_EQ(Int("Car4Texture"), 0) << "a value outside 1..4 is not changed";
    EXPECT_EQ(menu->lastCue(), "click");
}

TEST_F(MenuGarageTest, PurchaseNeedsMoreCoinsThanThePrice) {
    // Each car is tried with exactly its price and with one coin more. The comparison is strict,
    // so 1500 coins do not buy the car that costs 1500, while 1501 do and leave 1.
    struct Case {
        int car, coins;
        bool bought;
    } const cases[] = {
        {2, 1500, false}, {2, 1501, true}, {3, 3000, false}, {3, 3001, true},
        {4, 4500, false}, {4, 4501, true}, {5, 6000, false}, {5, 6001, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("car " + std::to_string(c.car) + " with " + std::to_string(c.coins));
        // Clears the previous case's scene and purchases, and turns the network on for the video
        // offer.
        Fresh(true);
        Build([&] {
            // The set-up comes first, since it writes its own start values; the car and the coins
            // of the case then replace them.
            SavedProgress::RunFirstRunSetup();
            Set("CarToShow", c.car);
            Set("Coin", c.coins);
        });
        menu->BuyCar();
        EXPECT_EQ(Int(ProgressKeys::Car(c.car)), c.bought ? 1 : 0);
        EXPECT_EQ(Int("Coin"), c.bought ? c.coins - MenuManager::CarPrice(c.car) : c.coins);
        // A purchase also makes the car the chosen one; a refusal leaves the first-run choice, car
        // 1.
        EXPECT_EQ(Int("ChosenCar"), c.bought ? c.car : 1);
        EXPECT_EQ(ModalShown(), !c.bought);
        if (!c.bought) {
            EXPECT_EQ(menu->lastCue(), "negative");
            EXPECT_EQ(Description(), "你没有足够的硬币来购买这辆车！观看视频并赚取金币");
            EXPECT_EQ(Title(), "提示!");
            EXPECT_EQ(ActionLabel(), "激励视频(+500)");
            EXPECT_TRUE(ActionShown());
            // Follows the refusal to its end: the reward of 500 is added to the untouched balance,
            // 1500 to 2000 for car 2, and the window closes by itself.
            PressAction();  // the video offer
            WatchTheVideo();
            EXPECT_EQ(Int("Coin"), c.coins + 500);
            EXPECT_FALSE(ModalShown());
        } else {
            EXPECT_EQ(menu->lastCue(), "positive");
            EXPECT_FALSE(menu->carLockSign->activeSelf());
            EXPECT_FALSE(menu->buy->activeSelf());
        }
    }
}

TEST_F(MenuGarageTest, BuyingAnOwnedCarDoesNothing) {
    Build();
    // A press that is ignored plays neither the positive nor the negative cue, so an unchanged
    // count shows that it ended early. Car 1 is tried first, then car 2 once it is marked as
    // owned.
    const int cues = menu->cueCount();
    menu->BuyCar();
    Set("CarToShow", 2);
    Set("Car2", 1);
    menu->BuyCar();
    EXPECT_EQ(menu->cueCount(), cues);
    EXPECT_EQ(Int("Coin"), 100);
}

// Direct upgrades: 200, 300, 400 coins from levels 0, 1, 2; the top stays.
TEST_F(MenuGarageTest, UpgradesAtEachLevelWithTooFewAndEnoughCoins) {
    Build();
    // One row per track: the operation, the store field it raises and its three pictures, held as
    // member pointers so that the same steps run on each track.
    struct Track {
        void (MenuManager::*op)();
        F field;
        std::array<engine::Ref<engine::Image>, 3> MenuManager::*pictures;
    } const tracks[] = {
        {&MenuManager::EngineUpgrade, F::Engine, &MenuManager::engineUpg},
        {&MenuManager::ManouvreUpgrade, F::Manouvre, &MenuManager::manouvreUpg},
        {&MenuManager::SuspensionUpgrade, F::Suspension, &MenuManager::suspensionUpg},
    };
    Set("Car3", 1);
    Set("CarToShow", 3);  // the shown car, while car 1 is chosen
    for (const Track& tr : tracks) {
        const std::string key = ProgressKeys::Car(3, tr.field);
        for (int lv = 0; lv < 3; ++lv) {
            // The price follows from the level before the upgrade: 200, 300, then 400.
            const int price = 200 + 100 * lv;
            // One coin short is refused, the exact price is enough and leaves 0. This differs from
            // buying a car, which needs more than the price.
            Coins(price - 1);
            (menu->*tr.op)();
            EXPECT_EQ(Int(key), lv) << "too few coins";
            EXPECT_EQ(menu->lastCue(), "negative");
            Coins(price);
            (menu->*tr.op)();
            EXPECT_EQ(Int(key), lv + 1);
            EXPECT_EQ(Int("Coin"), 0);
            EXPECT_EQ(menu->lastCue(), "positive");
            // Pictures up to the new level take the upgraded colour. After the step from level 1
            // to 2 (lv = 1), pictures 0 and 1 are coloured and picture 2 is not.
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(((*menu).*tr.pictures)[i]->color, i <= lv ? menu->upgradedColor : menu->notUpgradedColor);
        }
        // Plenty of coins, so the unchanged level can be due only to the top being reached and not
        // to a lack of money.
        Coins(1000);
        const int cues = menu->cueCount();
        (menu->*tr.op)();
        EXPECT_EQ(Int(key), 3);
        EXPECT_EQ(Int("Coin"), 1000) << "a fourth press changes nothing";
        EXPECT_EQ(menu->cueCount(), cues);
        EXPECT_EQ(Int(ProgressKeys::Car(1, tr.field)), 0) << "the chosen car is not the one upgraded";
    }
}

TEST_F(MenuGarageTest, UpgradingACarNotOwnedAsksToBuyItFirst) {
    Build();
    // Car 2 is put on the stand without being owned; the coins would pay for the upgrade, so
    // ownership alone decides.
    Set("CarToShow", 2);
    Coins(1000);
    menu->EngineUpgrade();
    EXPECT_EQ(MenuManager::upgradeType, "purchase");
    EXPECT_EQ(Description(), "您还没有购买这辆车！您尚未购买此车!");
    EXPECT_FALSE(ActionShown());
    EXPECT_EQ(Int("Car2Engine"), 0);
    // The first window must be closed before the next call, or ModalShown could not tell whether
    // the confirmation opened one.
    menu->CloseModal();
    menu->SuspensionUpgPhase1();
    EXPECT_FALSE(ModalShown()) << "the confirmation does nothing for a car not owned";
}

TEST_F(MenuGarageTest, ConfirmationWindowTexts) {
    Build();
    // The rows cover an offer on each track, the top level and too few coins. Money is tested
    // before the level: at level 3 the same formula gives 200 + 3 * 100 = 500, so 400 coins bring
    // the text about too few coins and 600 the text about a finished upgrade.
    struct Case {
        void (MenuManager::*phase1)();
        F field;
        int level, coins;
        const char* description;
        const char* title;
        bool action;
    } const cases[] = {
        {&MenuManager::EngineUpgPhase1, F::Engine, 0, 250, "您想将您的制动技术提升到 1 需要 200 金币?",
         "制动技术升级 1", true},
        {&MenuManager::ManouvreUpgPhase1, F::Manouvre, 1, 300, "您想将您的转向技术提升到  2 需要 300 金币?",
         "转向技术升级 2", true},
        {&MenuManager::SuspensionUpgPhase1, F::Suspension, 2, 400, "你想升级你的悬架到  3 需要 400 金币?",
         "悬架技术升级 3", true},
        {&MenuManager::EngineUpgPhase1, F::Engine, 3, 600, "你已经升级了这个技术!", "提示", false},
        {&MenuManager::ManouvreUpgPhase1, F::Manouvre, 3, 600, "您已经升级了此技术!", "提示", false},
        {&MenuManager::EngineUpgPhase1, F::Engine, 3, 400,
         "THIS UPGRADE COSTS 500 COINS, YOU DON'T HAVE ENOUGH COINS TO BUY THIS UPGRADE !", "你没有足够的金币!", true},
        {&MenuManager::SuspensionUpgPhase1, F::Suspension, 1, 299,
         "此升级需要费用 300 金币, 你没有足够的金币升级这个 !", "你没有足够的金币!", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        // Car 1 is both shown and chosen after the first run, so the case writes its level there.
        Set(ProgressKeys::Car(1, c.field), c.level);
        Coins(c.coins);
        (menu->*c.phase1)();
        EXPECT_TRUE(ModalShown());
        EXPECT_EQ(Description(), c.description);
        EXPECT_EQ(Title(), c.title);
        EXPECT_EQ(ActionShown(), c.action);
        // Each case has to open the window anew for its ModalShown check to mean anything.
        menu->CloseModal();
    }
    // The offer's button buys the level and closes the window.
    Set("Car1Engine", 1);
    // Level 1 to 2 costs 300, so the balance ends at exactly 0 and the button's label shows that
    // price.
    Coins(300);
    menu->EngineUpgPhase1();
    EXPECT_EQ(ActionLabel(), "300");
    PressAction();
    EXPECT_EQ(Int("Car1Engine"), 2);
    EXPECT_EQ(Int("Coin"), 0);
    EXPECT_FALSE(ModalShown());
}

// Paint goes where each model's material layout has it; tyres on the car's four wheels.
TEST_F(MenuGarageTest, PaintAndTyresDressTheShowroomModels) {
    // Materials and car templates are registered before Build, because the controller creates its
    // showroom cars during set-up.
    auto paint = std::make_shared<engine::Material>();
    paint->name = "Car4Paint2";
    auto tyre = std::make_shared<engine::Material>();
    tyre->name = "Tyre2";
    engine::Resources::Register<engine::Material>("Textures/Car4/2", paint);
    engine::Resources::Register<engine::Material>("TireMaterials/2", tyre);
    for (int c = 1; c <= 5; ++c) {
        // The number is captured by value, since the template runs later, during Build, when the
        // loop is over.
        engine::Resources::RegisterTemplate("Cars/Visual/Car" + std::to_string(c), [c] {
            auto* car = engine::GameObject::Create("Car" + std::to_string(c));
            for (const char* part : {"Body", "Tail"}) {
                auto* r = engine::GameObject::Create(part, &car->transform())->AddComponent<engine::MeshRenderer>();
                // Six slots that share one blank material per part. The test compares pointers, so
                // a slot that was dressed is told from one left alone.
                r->SetMaterials(
                    std::vector<std::shared_ptr<engine::Material>>(6, std::make_shared<engine::Material>()));
            }
            for (const char* w : {"FR", "FL", "RR", "RL"})
                engine::GameObject::Create(w, &car->transform())->AddComponent<engine::MeshRenderer>();
            return car;
        });
    }
    Build([] {
        SavedProgress::RunFirstRunSetup();
        Set("CarToShow", 4);
    });
    // Asserted, not just expected: the lines below dereference car 4, which is index 3.
    ASSERT_TRUE(menu->car[3]);
    EXPECT_TRUE(menu->car[3]->activeSelf());
    EXPECT_FALSE(menu->car[0]->activeSelf());
    EXPECT_FLOAT_EQ(menu->car[1]->transform().position().y, -0.35f) << "car 2 sits lower on the stand";
    menu->ChangeColorRight();  // 1 -> 2
    auto* body = menu->car[3]->transform().Find("Body")->gameObject().GetComponent<engine::MeshRenderer>();
    auto* tail = menu->car[3]->transform().Find("Tail")->gameObject().GetComponent<engine::MeshRenderer>();
    // On this model the paint belongs in slot 4 of the body and slot 1 of the tail; slot 0 of the
    // body is checked to show that the other slots are not overwritten.
    EXPECT_EQ(body->sharedMaterials()[4], paint);
    EXPECT_EQ(tail->sharedMaterials()[1], paint);
    EXPECT_NE(body->sharedMaterials()[0], paint);
    menu->ChangeTireLeft();  // 3 -> 2
    // The wheels of the five cars lie in one array, four to a car, so car 4 starts at (4 - 1) * 4
    // = 12 and ends at 15.
    for (int w = 12; w < 16; ++w)
        EXPECT_EQ(menu->wheels[w]->GetComponent<engine::MeshRenderer>()->sharedMaterial(), tyre);
    // Registered resources are shared by the process; left in place, they would dress the cars of
    // later tests.
    engine::Resources::ResetForTests();
}

}  // namespace
}  // namespace game::testing
