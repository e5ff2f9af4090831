// The guided three-page flow: navigation, the locked-car rules, the play button, the mirrors.
#include "MenuFixture.h"

namespace game::testing {
namespace {

// Pages are numbered 1 for the upgrades, 2 for the garage and 3 for the level choice. The tests
// call the flow's methods directly, so no button has to be found or clicked.
class MenuControlTest : public MenuFixture {
protected:
    // Build hands over only textObject; textTitle is filled by the component itself, so this can
    // be read only after Build.
    std::string TitleText() { return control->textTitle->text; }
};

TEST_F(MenuControlTest, OpensOnTheGarageAndStepsThroughThePages) {
    Build();
    EXPECT_EQ(control->pageIndex, 2);
    EXPECT_EQ(TitleText(), "车库");
    EXPECT_EQ(control->navBack->text, "定制");
    EXPECT_EQ(control->earnCoinText->text, "激励视频(+500)");
    EXPECT_TRUE(control->scrollVehicle->activeSelf());
    control->NavNext();
    EXPECT_EQ(control->pageIndex, 3);
    EXPECT_EQ(TitleText(), "选择任务");
    EXPECT_EQ(control->navNext->text, "开始");
    EXPECT_TRUE(control->playButtonObj->activeSelf());
    EXPECT_FALSE(control->nextButtonObj->activeSelf());
    // Emptying the log here makes both counts below start from the press on page 3; messages from
    // the earlier steps would be counted too.
    engine::JavaBridge::ClearSent();
    control->NavNext();
    EXPECT_EQ(control->pageIndex, 3) << "no page after the level choice";
    EXPECT_EQ(CountMessage("ClickStep3"), 1);
    control->NavBack();
    control->NavBack();
    EXPECT_EQ(control->pageIndex, 1);
    EXPECT_EQ(TitleText(), "升级");
    EXPECT_TRUE(control->scrollShop->activeSelf());
    EXPECT_TRUE(control->BackGroundScroll->activeSelf());
    EXPECT_EQ(CountMessage("ClickUpGradePanel"), 2);
    control->NavBack();
    EXPECT_EQ(control->pageIndex, 1);
    driver.RunFrame();
    EXPECT_EQ(menu->pageIndex, 1) << "the controller copies the page";
}

TEST_F(MenuControlTest, ACarNotOwnedHoldsTheFlowOnTheGarage) {
    Build();
    menu->RightCar();  // car 2, not owned: the lock sign shows
    control->NavNext();
    EXPECT_EQ(control->pageIndex, 2);
    control->NavBack();
    EXPECT_EQ(control->pageIndex, 2);
    EXPECT_EQ(TipShown(), "请先购买该车辆!");
    // CheckMoney buys the car on the stand when it is locked.
    Set("Coin", 2000);
    // Car 2 costs 1500, so 2000 coins leave 500. The second call finds the car owned and must not
    // charge again.
    control->CheckMoney();
    EXPECT_EQ(Int("Car2"), 1);
    EXPECT_EQ(Int("Coin"), 500);
    control->CheckMoney();
    EXPECT_EQ(Int("Coin"), 500) << "an owned car: nothing";
}

TEST_F(MenuControlTest, PlayLastLevelPlaysTheLastOpenLevel) {
    // Running the first-run set-up here stores "Inited", so the controller does not repeat it and
    // Level2 stays open.
    Build([] {
        SavedProgress::RunFirstRunSetup();
        Set("Level2", 1);
    });
    driver.RunFrame();
    EXPECT_EQ(control->LastLevel, 2);
    EXPECT_EQ(control->coin->text, "100 金币") << "mirrors the garage's coins";
    control->PlayLastLevel();
    EXPECT_EQ(CountMessage("ClickStartGame"), 2);
    EXPECT_TRUE(RunUntilGame(1.5f));
    EXPECT_EQ(Int("LevelToOpen"), 2);
}

TEST_F(MenuControlTest, PlayLastLevelWithALockedLevelIsRefused) {
    Build();
    driver.RunFrame();
    // Written after the frame and pressed at once, so no refresh of the control can replace the 9
    // with the real last level.
    control->LastLevel = 9;
    engine::Network::SetOverride(true);
    control->PlayLastLevel();
    EXPECT_EQ(menu->lastCue(), "negative");
    EXPECT_FALSE(RunUntilGame(1.5f));
}

TEST_F(MenuControlTest, OtherGamesPanelAndStoreLinks) {
    Build();
    control->OpenOurGames();
    EXPECT_TRUE(control->OurGames->activeSelf());
    control->CloseOurGames();
    EXPECT_FALSE(control->OurGames->activeSelf());
    // ResetBridge has switched the links off; the test reads the address that was recorded.
    control->OpenTavernoStorePage();
    EXPECT_EQ(MenuBridge::lastURL(), "market://details?id=com.Taverno.offroad");
}

}  // namespace
}  // namespace game::testing
