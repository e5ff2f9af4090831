// The promotion screen and the cross-promotion panel against a local HTTPS promotion server:
// what loads and shows, what a misbehaving server leaves (nothing shown, the level retries).
#include "game/ads/AdMatris.h"
#include "game/ads/AdvertiseSystem.h"
#include "game/ads/PromotionServer.h"

#include "../../support/HttpsTestServer.h"

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/net/Network.h"
#include "engine/net/WebRequest.h"
#include "engine/platform/HeadlessDriver.h"
#include "engine/render/Texture.h"
#include "engine/store/PlayerPrefs.h"
#include "engine/store/ProgressStore.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UiSystem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

using game::AdMatris;
using game::AdvertiseSystem;
using game::PromotionServer;

namespace {

// The level controller's side: counts the retries the promotion screen sends.
class RetryProbe : public engine::Component {
public:
    int retries = 0;
    void RetryButton() { ++retries; }
    // The screen is handed a plain GameObject and cannot know this type, so RetryButton has to be
    // reachable by its name through this table.
    const engine::OperationTable& Operations() const override {
        static const auto t = engine::OperationTable::Of<RetryProbe>({{"RetryButton", &RetryProbe::RetryButton}});
        return t;
    }
};

// Entry i is the fill of the i-th picture file, so one pixel tells which picture arrived. Channels
// are only 0 or 1, which a PNG stores exactly, so the tests can compare with ==.
const engine::Color kColours[5] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}, {0, 1, 1, 1}};

class Promotion : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here ends SetUp and skips the test body, but TearDown still runs.
        ASSERT_TRUE(rbtest::TestCertificates::Get().ok);
        engine::PlayerPrefs::Install(std::make_unique<engine::ProgressStore>());
        // The override makes the outcome independent of the machine's real connection; one test
        // turns it off to play a missing network.
        engine::Network::SetOverride(true);
        engine::WebRequest::SetCaBundle(rbtest::TestCertificates::Get().caFile);
        engine::WebRequestOptions quick;  // a slow server gives up after two seconds
        quick.totalTimeoutMs = 2000;
        // 1u << 20 is 1,048,576 bytes. A 600x400 picture needs 960,000 bytes even uncompressed at
        // four bytes a pixel, so the good pictures fit under the cap.
        quick.maxBodyBytes = 1u << 20;
        PromotionServer::SetPictureLimits(quick);
        PromotionServer::SetCatalogueLimits(quick);
        engine::InstallUi(engine);
        // The process id keeps test processes that run side by side out of each other's files.
        // Tests within one process reuse the directory and overwrite it with the same content.
        root = std::filesystem::path(::testing::TempDir()) / ("rb-promo-" + std::to_string(getpid()));
        std::filesystem::create_directories(root / "reklam");
        std::filesystem::create_directories(root / "ad");
        // The first name has no digit, so a counter of 1 belongs to reklam2.png and a counter of 4
        // to reklam5.png.
        const char* names[5] = {"reklam.png", "reklam2.png", "reklam3.png", "reklam4.png", "reklam5.png"};
        for (int i = 0; i < 5; ++i)
            engine::Texture(600, 400, kColours[i]).SavePng((root / "reklam" / names[i]).string());
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a server reads it. Entries in "ads" are positions in "games" counted from 0, not gameID
        // values: "0,1" means One and Two.
        std::ofstream(root / "ad/AdMatris.json") << R"({"games": [
            {"gameID": "1", "gameTitle": "One", "imageLink": "/reklam/reklam2.png", "gameLink": "market://details?id=com.one"},
            {"gameID": "2", "gameTitle": "Two", "imageLink": "/reklam/reklam3.png", "gameLink": "https://example.com/two"}],
            "ads": ["1", "0,1"]})";
        // A second tree with the same paths. Requests to it find a file, so what fails is the
        // content and not the lookup.
        bad = root / "bad";
        std::filesystem::create_directories(bad / "reklam");
        std::filesystem::create_directories(bad / "ad");
        std::ofstream(bad / "reklam/reklam.png") << "\x89PNG not really a picture";
        // Valid JSON with the wrong types, so it gets past a parser and has to be refused for its
        // shape.
        std::ofstream(bad / "ad/AdMatris.json") << R"({"games": 5, "ads": "x"})";
    }
    // These settings are static and outlive the fixture, so they are undone here for the next
    // test. The engine member still exists at this point, because members are destroyed after
    // TearDown.
    void TearDown() override {
        PromotionServer::Reset();
        engine::Network::Reset();
        engine::WebRequest::SetCaBundle({});
        engine::PlayerPrefs::Install(std::make_unique<engine::ProgressStore>());
    }
    template <typename F>
    bool RunUntil(F done) {
        // At least 2 ms pass between frames, so 12000 rounds last 24 seconds or more, far beyond
        // the two-second request limit. The predicate runs several times per round and must have
        // no side effects.
        for (int i = 0; i < 12000 && !done(); ++i) {
            driver.RunFrame();
            // Requests progress in real time, not in frames; without the pause the loop could use
            // up its rounds before an answer arrives.
            if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }

    /// The level scene's pieces: the controller, the hidden promotion screen, the component.
    AdvertiseSystem* MakeScreen() {
        auto* gm = engine::GameObject::Create("GameManager");
        probe = gm->AddComponent<RetryProbe>();
        gui = engine::GameObject::Create("AdvertiseGUI");
        gui->AddComponent<engine::Image>();
        gui->SetActive(false);  // as the scene has it
        auto* ad = engine::GameObject::Create("Advertise")->AddComponent<AdvertiseSystem>();
        ad->AdvertiseGUI = gui;
        ad->GameManagerObject = gm;
        return ad;
    }

    std::filesystem::path root, bad;
    // Declared before the engine, so it is built first and destroyed last and can capture lines
    // from the engine's whole life.
    engine::LogCapture log;
    engine::Engine engine;
    // Must stay below engine, because members are initialised in declaration order and the driver
    // takes a reference to it.
    engine::HeadlessDriver driver{engine};
    RetryProbe* probe = nullptr;
    engine::GameObject* gui = nullptr;
};

TEST_F(Promotion, TheCounterPicksThePictureAndTheScreenShowsOnEveryRetryOfTheScene) {
    rbtest::HttpsTestServer server("ok", root);
    ASSERT_TRUE(server.running());
    ASSERT_TRUE(PromotionServer::SetHost(server.HostPort()));
    struct Row {
        int stored;  // -1: the key is absent
        const char* fetched;
        int colour;
    };
    // The stored counter is the picture's index, and an absent key counts as 0: stored 4 fetches
    // the fifth file.
    const Row rows[] = {{-1, "/reklam/reklam.png", 0}, {1, "/reklam/reklam2.png", 1}, {4, "/reklam/reklam5.png", 4}};
    for (const Row& r : rows) {
        engine::PlayerPrefs::DeleteAll();
        if (r.stored >= 0) engine::PlayerPrefs::SetInt("AdCounter", r.stored);
        AdvertiseSystem* ad = MakeScreen();
        driver.RunFrame();
        EXPECT_EQ(ad->fetched(), r.fetched);
        ASSERT_TRUE(RunUntil([&] { return !ad->isLoading(); }));
        ASSERT_NE(ad->picture(), nullptr) << r.fetched;
        EXPECT_EQ(ad->picture()->size(), engine::Vector2(559, 386));  // the promotion's part of the picture
        // The sprite covers part of the texture, while GetPixel reads the texture itself. Each
        // picture has a single colour, so the position does not matter.
        EXPECT_EQ(ad->picture()->texture()->GetPixel(10, 10), kColours[r.colour]) << r.fetched;
        // Loading alone must not open the screen; that waits for OpenAdvertise.
        EXPECT_FALSE(gui->activeSelf());

        // Stored 4 becomes 5 and an absent key becomes 1. The value is the same in both rounds
        // below, because only the first opening counts.
        const int expected = (r.stored < 0 ? 0 : r.stored) + 1;
        for (int retry = 0; retry < 2; ++retry) {  // a second retry shows it again, uncounted
            ad->OpenAdvertise();
            EXPECT_EQ(engine::PlayerPrefs::GetInt("AdCounter"), expected);
            EXPECT_TRUE(gui->activeSelf());
            EXPECT_EQ(gui->GetComponent<engine::Image>()->sprite, ad->picture());
            EXPECT_EQ(engine::Time::timeScale(), 0.0f);
            // Each opening logs the counter, even the one that does not raise it, so the second
            // round finds two equal lines.
            EXPECT_EQ(log.Count(engine::LogLevel::Info, std::to_string(expected)), static_cast<std::size_t>(retry + 1));
            ad->CloseAdvertise();
            EXPECT_FALSE(gui->activeSelf());
            EXPECT_EQ(engine::Time::timeScale(), 1.0f);
            // One retry has arrived per round once the screen is closed, so showing a promotion
            // neither loses nor doubles it.
            EXPECT_EQ(probe->retries, retry + 1);
        }
        engine::Engine::Current().DestroyAllObjects();
        // The line counts above start from zero in each row, so earlier lines must go.
        log.Clear();
    }
}

TEST_F(Promotion, AtFiveOrWithoutAServerNothingIsFetchedAndEveryRetryGoesStraightOn) {
    rbtest::HttpsTestServer server("ok", root);
    ASSERT_TRUE(server.running());
    struct Row {
        bool server;
        bool network;
        int stored;
        int afterwards;  // "AdCounter" after the retries
    };
    // Pictures exist for counters 0 to 4. At 5 the first of three retries raises the counter to 6
    // and the others leave it; without a server or network it is not touched at all.
    const Row rows[] = {
        {true, true, 5, 6},   // used up: counted once more, never shown
        {false, true, 0, 0},  // no promotion server set: as without network
        {true, false, 0, 0},  // no network
    };
    for (const Row& r : rows) {
        PromotionServer::SetHost(r.server ? server.HostPort() : "");
        engine::Network::SetOverride(r.network);
        engine::PlayerPrefs::SetInt("AdCounter", r.stored);
        AdvertiseSystem* ad = MakeScreen();
        // Several frames give a fetch the chance to start, so an empty fetched() means that none
        // was attempted.
        driver.RunFrames(3);
        EXPECT_EQ(ad->fetched(), "");
        for (int retry = 1; retry <= 3; ++retry) {
            ad->OpenAdvertise();
            // The retry arrives within OpenAdvertise itself; no CloseAdvertise follows, as no
            // screen was opened.
            EXPECT_EQ(probe->retries, retry);
            EXPECT_FALSE(gui->activeSelf());
            EXPECT_EQ(engine::Time::timeScale(), 1.0f);
        }
        EXPECT_EQ(engine::PlayerPrefs::GetInt("AdCounter"), r.afterwards);
        engine::Engine::Current().DestroyAllObjects();
    }
}

TEST_F(Promotion, AMisbehavingServerShowsNothingAndTheRetryGoesOn) {
    const auto& certs = rbtest::TestCertificates::Get();
    struct Row {
        const char* mode;
        const std::filesystem::path* files;
        const rbtest::CertificatePair* certs;
    };
    // The last two rows use mode "ok", which loads in the first test. Their failure therefore
    // comes from the certificate pair in one and from the files in the other.
    const Row rows[] = {
        {"drip", &root, nullptr},          {"forever", &root, nullptr},
        {"big", &root, nullptr},           {"huge-headers", &root, nullptr},
        {"redirect-file", &root, nullptr}, {"redirect-http", &root, nullptr},
        {"ok", &root, &certs.otherCa},     {"ok", &bad, nullptr},  // not a picture
    };
    for (const Row& r : rows) {
        rbtest::HttpsTestServer server(r.mode, *r.files, r.certs);
        ASSERT_TRUE(server.running()) << r.mode;
        PromotionServer::SetHost(server.HostPort());
        // With the counter absent the request goes to reklam.png, the one picture the bad tree
        // has. A counter left by the previous row would ask for another file.
        engine::PlayerPrefs::DeleteAll();
        AdvertiseSystem* ad = MakeScreen();
        driver.RunFrame();
        ASSERT_TRUE(RunUntil([&] { return !ad->isLoading(); })) << r.mode;
        EXPECT_EQ(ad->picture(), nullptr) << r.mode;
        EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Promotion picture")) << r.mode;
        ad->OpenAdvertise();
        EXPECT_FALSE(gui->activeSelf()) << r.mode;
        EXPECT_EQ(engine::Time::timeScale(), 1.0f) << r.mode;
        EXPECT_EQ(probe->retries, 1) << r.mode;
        engine::Engine::Current().DestroyAllObjects();
        // Without this, a warning from an earlier row would satisfy the check for the next one.
        log.Clear();
    }
}

class Panel : public Promotion {
protected:
    // The GUI is left active here, unlike in MakeScreen, because the component is expected to hide
    // it on its first frame. GameID 1 selects the second "ads" list, "0,1".
    AdMatris* MakePanel() {
        gui = engine::GameObject::Create("AdMatrisGUI");
        button = engine::GameObject::Create("AdvertiseButton");
        button->AddComponent<engine::Image>();
        auto* m = engine::GameObject::Create("AdMatris")->AddComponent<AdMatris>();
        m->AdvertiseGUI = gui;
        m->AdvertiseButton = button;
        m->AdvertiseActive = true;
        m->GameID = 1;
        return m;
    }
    engine::GameObject* button = nullptr;
};

TEST_F(Panel, TheCatalogueDrivesTheRotationThroughItsPictures) {
    rbtest::HttpsTestServer server("ok", root);
    ASSERT_TRUE(server.running());
    PromotionServer::SetHost(server.HostPort());
    AdMatris* m = MakePanel();
    driver.RunFrame();
    EXPECT_FALSE(gui->activeSelf());
    ASSERT_TRUE(RunUntil([&] { return m->catalogueDone(); }));
    ASSERT_EQ(m->data_imageLink, (std::vector<std::string>{"/reklam/reklam2.png", "/reklam/reklam3.png"}));
    EXPECT_EQ(m->data_gameTitle, (std::vector<std::string>{"One", "Two"}));
    m->SelectAdvertiseToShow();
    EXPECT_EQ(m->adsToShowInt, (std::vector<int>{0, 1}));
    // The counter starts at the number of selected entries and steps down, which gives entry 1,
    // then 0, then 1 again after wrapping.
    EXPECT_EQ(m->ProcessCounter, 2);

    // Each closing of the panel lets the next picture in, from the last entry backwards.
    const int expectedEntries[] = {1, 0, 1};
    for (int step = 0; step < 3; ++step) {
        // Closing raises sw and Processing consumes it. The first round needs this too, although
        // no picture is showing yet.
        m->CloseAdvertiseScreen();
        m->Processing();
        EXPECT_FALSE(m->sw);
        m->Processing();  // ignored until the panel is closed again
        ASSERT_TRUE(RunUntil([&] { return m->picturesShown() == step + 1; })) << step;
        const int entry = expectedEntries[step];
        EXPECT_EQ(m->currentImageURL, m->data_imageLink[entry]);
        EXPECT_TRUE(gui->activeSelf());
        auto sprite = button->GetComponent<engine::Image>()->sprite;
        ASSERT_NE(sprite, nullptr);
        // Entry 0 links to reklam2.png, whose colour has index 1, hence the shift by one.
        EXPECT_EQ(sprite->texture()->GetPixel(5, 5), kColours[entry + 1]);
    }
    // Six Processing calls gave three pictures, so the calls made while sw was down added none.
    EXPECT_EQ(m->picturesShown(), 3);
}

TEST_F(Panel, ABadCatalogueOrSelectionChangesNothing) {
    rbtest::HttpsTestServer broken("ok", bad);
    ASSERT_TRUE(broken.running());
    PromotionServer::SetHost(broken.HostPort());
    AdMatris* m = MakePanel();
    // Set before the first frame, so that an answer from the server could overwrite it. Finding it
    // unchanged later shows that a malformed catalogue is dropped whole.
    m->data_ads = {"7", "x,,1"};  // as the scene left them
    ASSERT_TRUE(RunUntil([&] { return m->catalogueDone(); }));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "AdMatris: the catalogue is malformed"));
    EXPECT_EQ(m->data_ads, (std::vector<std::string>{"7", "x,,1"}));
    m->SelectAdvertiseToShow();  // "x" is skipped, 1 names no game
    // The empty piece between the two commas is dropped along with "x", leaving 1 alone.
    EXPECT_EQ(m->adsToShowInt, std::vector<int>{1});
    // Raises the flag directly, in place of closing the panel.
    m->sw = true;
    m->Processing();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "names no game"));
    m->GameID = 9;  // no such list: an empty selection rotates through nothing
    m->SelectAdvertiseToShow();
    m->sw = true;
    m->Processing();
    EXPECT_EQ(m->picturesShown(), 0);
    EXPECT_FALSE(gui->activeSelf());

    rbtest::HttpsTestServer drip("drip", root);
    PromotionServer::SetHost(drip.HostPort());
    // Removes the first panel, so m must not be used from here on.
    engine::Engine::Current().DestroyAllObjects();
    AdMatris* late = MakePanel();
    // catalogueDone means that the request has ended, not that it succeeded; here it turns true on
    // a failure.
    ASSERT_TRUE(RunUntil([&] { return late->catalogueDone(); }));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "ERROR: "));
}

}  // namespace
