// The saved-progress keys: the first-run set-up, the end-of-frame clamp of the level scene,
// per-car keys out of range, and DeleteAllData leading to a fresh set-up.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <set>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/store/PlayerPrefs.h"
#include "game/progress/DeleteAllData.h"
#include "game/progress/ProgressKeys.h"
#include "game/progress/SavedProgress.h"

namespace game {
namespace {

using engine::PlayerPrefs;
using Field = ProgressKeys::CarField;

// Each test starts from an empty memory-only store.
class SavedProgressTest : public ::testing::Test {
protected:
    void SetUp() override { PlayerPrefs::Install(nullptr); }
    // Installing null again drops the test's store, so neither its keys nor a file opened by the
    // last test stays installed for other suites in the same program.
    void TearDown() override { PlayerPrefs::Install(nullptr); }
};

TEST_F(SavedProgressTest, KeyNamesOfTheFamilies) {
    // The expected names are spelled out because saved values are found by these exact strings. A
    // change in how they are put together would leave existing progress unread.
    EXPECT_EQ(ProgressKeys::Car(1), "Car1");
    EXPECT_EQ(ProgressKeys::Car(2, Field::Duration), "Car2Duration");
    EXPECT_EQ(ProgressKeys::Car(3, Field::Texture), "Car3Texture");
    EXPECT_EQ(ProgressKeys::Car(4, Field::Tire), "Car4Tire");
    EXPECT_EQ(ProgressKeys::Car(5, Field::Engine), "Car5Engine");
    // The spelling "Manouvre" is part of the stored key, so correcting it would cut off values
    // saved under the old name.
    EXPECT_EQ(ProgressKeys::Car(1, Field::Manouvre), "Car1Manouvre");
    EXPECT_EQ(ProgressKeys::Car(2, Field::Suspension), "Car2Suspension");
    EXPECT_EQ(ProgressKeys::Level(7), "Level7");
    EXPECT_EQ(ProgressKeys::Level(61), "Level61");  // written by a win of level 60
    EXPECT_EQ(ProgressKeys::Star(60), "Star60");
}

TEST_F(SavedProgressTest, FirstRunOnEmptyStoreWritesTheTableAndLeavesTheRestAbsent) {
    EXPECT_TRUE(SavedProgress::RunFirstRunSetup());
    // The total comes to 143, with seven keys per car: the bare key plus six fields. The exact
    // size catches any extra key the set-up might begin to write, which the value checks below
    // would not notice.
    const auto& store = PlayerPrefs::Store();
    // 1 coin key, 5 x 7 car keys, CarToShow, ChosenCar, Oil, Audio, Control, 50 levels, 50 stars,
    // Connected, Inited.
    EXPECT_EQ(store.Size(), 1u + 35u + 5u + 50u + 50u + 1u + 1u);
    EXPECT_EQ(PlayerPrefs::GetInt("Inited"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("Coin"), 100);
    EXPECT_EQ(PlayerPrefs::GetInt("Car1"), 1);
    for (int c = 2; c <= 5; ++c) EXPECT_EQ(PlayerPrefs::GetInt(ProgressKeys::Car(c)), 0) << c;
    for (int c = 1; c <= 5; ++c) {
        EXPECT_EQ(PlayerPrefs::GetInt(ProgressKeys::Car(c, Field::Duration)), 100);
        EXPECT_EQ(PlayerPrefs::GetInt(ProgressKeys::Car(c, Field::Texture)), 1);
        EXPECT_EQ(PlayerPrefs::GetInt(ProgressKeys::Car(c, Field::Tire)), 3);
        // These fields start at 0, and an absent key also reads as 0. HasKey is what proves that
        // the set-up really wrote them.
        for (Field f : {Field::Engine, Field::Manouvre, Field::Suspension}) {
            EXPECT_TRUE(PlayerPrefs::HasKey(ProgressKeys::Car(c, f)));
            EXPECT_EQ(PlayerPrefs::GetInt(ProgressKeys::Car(c, f)), 0);
        }
    }
    EXPECT_EQ(PlayerPrefs::GetInt("CarToShow"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("ChosenCar"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("Oil"), 100);
    EXPECT_EQ(PlayerPrefs::GetInt("Audio"), 5);
    EXPECT_EQ(PlayerPrefs::GetInt("Control"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("Connected"), 0);
    // The value 0 above would also be read from a missing key, so presence is checked separately.
    EXPECT_TRUE(PlayerPrefs::HasKey("Connected"));
    EXPECT_EQ(PlayerPrefs::GetInt("Level1"), 1);
    for (int n = 2; n <= 50; ++n) EXPECT_EQ(PlayerPrefs::GetInt(ProgressKeys::Level(n)), 0);
    // Levels 2 to 50 read 0 whether stored or not, so this loop checks that the keys exist. For
    // the stars it checks presence and not the value.
    for (int n = 1; n <= 50; ++n) {
        EXPECT_TRUE(PlayerPrefs::HasKey(ProgressKeys::Star(n)));
        EXPECT_TRUE(PlayerPrefs::HasKey(ProgressKeys::Level(n)));
    }
    for (const char* absent : {"LevelToOpen", "Sensitivity", "SteerSpeed", "CustomControls", "DontAsk", "AdCounter"})
        EXPECT_FALSE(PlayerPrefs::HasKey(absent)) << absent;
    // The set-up stops at 50, although the key helpers go further. Levels 51 to 60 therefore read
    // as 0 through absence, not through a stored value.
    for (int n = 51; n <= 60; ++n) {
        EXPECT_FALSE(PlayerPrefs::HasKey(ProgressKeys::Level(n))) << n;
        EXPECT_FALSE(PlayerPrefs::HasKey(ProgressKeys::Star(n))) << n;
    }
}

TEST_F(SavedProgressTest, FirstRunOverwritesWhatIsThereWithoutInited) {
    // Values are seeded without "Inited", which is the state the set-up takes for a first run.
    // Coin and Level9 belong to its table and are replaced, while Level55 lies beyond the 50
    // levels it writes.
    PlayerPrefs::SetInt("Coin", 5000);
    PlayerPrefs::SetInt("Level9", 1);
    PlayerPrefs::SetInt("Level55", 1);
    EXPECT_TRUE(SavedProgress::RunFirstRunSetup());
    EXPECT_EQ(PlayerPrefs::GetInt("Coin"), 100);
    EXPECT_EQ(PlayerPrefs::GetInt("Level9"), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("Level55"), 1);  // not a first-run key: left as it was
}

TEST_F(SavedProgressTest, StoreWithInitedIsNeverReinitialised) {
    // "Inited" alone blocks the set-up, even when the rest of the table is missing. It does not
    // fill gaps in a partly written store.
    PlayerPrefs::SetInt("Inited", 1);
    PlayerPrefs::SetInt("Coin", 7);
    EXPECT_FALSE(SavedProgress::RunFirstRunSetup());
    EXPECT_EQ(PlayerPrefs::GetInt("Coin"), 7);
    EXPECT_FALSE(PlayerPrefs::HasKey("Car1"));  // missing keys stay missing and read 0
    EXPECT_EQ(PlayerPrefs::GetInt("Car1"), 0);
    // Still just the two seeded keys: the refused set-up wrote nothing, and reading "Car1" with
    // GetInt did not create it.
    EXPECT_EQ(PlayerPrefs::Store().Size(), 2u);
}

TEST_F(SavedProgressTest, ClampRaisesConditionAndFuelBelowZeroToZeroOnly) {
    // INT32_MIN serves as a marker for an absent key and is never stored, so no row can use it as
    // a real value.
    struct Row {
        const char* key;
        int before;  // INT32_MIN: absent
        int after;   // INT32_MIN: still absent
    };
    const Row rows[] = {
        {"Car1Duration", -1, 0},                 // just below: raised
        {"Car3Duration", -250, 0},               // far below
        {"Car5Duration", 0, 0},                  // 0 stays
        {"Car2Duration", 140, 140},              // no upper clamp anywhere
        {"Car4Duration", INT32_MIN, INT32_MIN},  // absent reads 0: nothing written
        {"Oil", -3, 0},                          // fuel too
        {"Coin", -10, -10},                      // other keys are not corrected
        {"Car6Duration", -5, -5},                // not a car of the game
    };
    // All rows are seeded into one store before a single clamp call, so each key may appear in
    // just one row.
    for (const Row& r : rows)
        if (r.before != INT32_MIN) PlayerPrefs::SetInt(r.key, r.before);
    SavedProgress::ClampConditionAndFuel();
    for (const Row& r : rows) {
        // GetInt would give 0 for an absent key and for one wrongly written as 0, so the absent
        // row has to be checked with HasKey.
        if (r.after == INT32_MIN)
            EXPECT_FALSE(PlayerPrefs::HasKey(r.key)) << r.key;
        else
            EXPECT_EQ(PlayerPrefs::GetInt(r.key), r.after) << r.key;
    }
}

TEST_F(SavedProgressTest, CarIndexOutOfRangeSelectsNoKey) {
    SavedProgress::RunFirstRunSetup();
    // The count is taken after the set-up, so any key added by the calls below shows up as a
    // difference.
    const std::size_t keys = PlayerPrefs::Store().Size();
    // 0 and 6 sit directly on either side of the valid range 1 to 5. Reading back 0 does not by
    // itself prove that the write was dropped, since the getter might refuse the index too; the
    // unchanged key count does.
    for (int car : {0, 6, -1}) {
        SavedProgress::SetCarInt(car, Field::Duration, 5);
        EXPECT_EQ(SavedProgress::GetCarInt(car, Field::Duration), 0);
    }
    EXPECT_EQ(PlayerPrefs::Store().Size(), keys);
    // 5 is the last valid index. The 2 replaces the 3 stored by the set-up, and the raw key
    // confirms where it went.
    SavedProgress::SetCarInt(5, Field::Tire, 2);
    EXPECT_EQ(SavedProgress::GetCarInt(5, Field::Tire), 2);
    EXPECT_EQ(PlayerPrefs::GetInt("Car5Tire"), 2);
}

TEST_F(SavedProgressTest, DeleteAllDataLeadsToFreshFirstRun) {
    engine::Engine engine;
    SavedProgress::RunFirstRunSetup();
    // 900 differs from the set-up's 100, and Sensitivity is not one of its keys. The checks at the
    // end can therefore tell a wiped store from one that was merely set up over old values.
    PlayerPrefs::SetInt("Coin", 900);
    PlayerPrefs::SetFloat("Sensitivity", 420.0f);

    engine::GameObject::Create("Keep")->AddComponent<DeleteAllData>();  // flag off: nothing
    EXPECT_EQ(PlayerPrefs::GetInt("Coin"), 900);

    // The wipe happens while the component is being added: no frame runs between this line and the
    // size check.
    engine::GameObject::Create("Wipe")->AddComponent<DeleteAllData>(true);
    EXPECT_EQ(PlayerPrefs::Store().Size(), 0u);
    EXPECT_FALSE(PlayerPrefs::HasKey("Inited"));

    // With "Inited" gone, the set-up no longer sees an initialised store and writes its table
    // again.
    EXPECT_TRUE(SavedProgress::RunFirstRunSetup());  // the next menu start
    EXPECT_EQ(PlayerPrefs::GetInt("Coin"), 100);
    EXPECT_FALSE(PlayerPrefs::HasKey("Sensitivity"));
}

// The set-up's keys go through the file: a reopened store holds them all, with their types.
TEST_F(SavedProgressTest, FirstRunValuesSurviveInTheFile) {
    // mkdtemp replaces the six X characters in place, so the pattern must be a writable string and
    // not a literal.
    std::string pattern = (std::filesystem::temp_directory_path() / "rb-progress-XXXXXX").string();
    const std::filesystem::path dir = mkdtemp(pattern.data());
    PlayerPrefs::Install(engine::ProgressStore::Open(dir));
    SavedProgress::RunFirstRunSetup();
    // A float is added to the set-up's integers so that the comparison covers more than one value
    // type.
    PlayerPrefs::SetFloat("SteerSpeed", 50.0f);
    // The snapshot is held by value, so it outlives the store that is closed on the next line.
    const auto written = PlayerPrefs::Store().Snapshot();
    PlayerPrefs::Install(nullptr);  // closes the file, saving everything
    PlayerPrefs::Install(engine::ProgressStore::Open(dir));
    EXPECT_EQ(PlayerPrefs::Store().Snapshot(), written);
    // "Inited" was read back from the file, so a restart does not reset the saved progress.
    EXPECT_FALSE(SavedProgress::RunFirstRunSetup());
    // The store is released before its directory is deleted, so that closing it does not save into
    // a removed path.
    PlayerPrefs::Install(nullptr);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace game
