// The level file format and the road geometry: bad files are refused with a reason, the road is
// sampled evenly, road piece markers and the dressing table follow the level scene's rules.
#include "game/content/ContentCheck.h"
#include "game/content/LevelData.h"
#include "game/content/Scenery.h"
#include "engine/core/Resources.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace game {
namespace {

// A minimal valid level: a 3 x 3 grid and a straight 100 m road.
std::string Level(const std::string& replace = {}, const std::string& with = {}) {
    std::string s = R"({"level": 3, "scenery": "rock", "seed": 4000000000,
      "terrain": {"origin": [-10, -10], "cell": 60, "countX": 3, "countZ": 3, "heights": [0,0,0, 0,0,0, 0,0,0]},
      "road": {"points": [[0,0,0,7,0], [0,0,50,7,0], [0,0,100,7,0]], "pieces": ["Road_4_a", "Road_45_b"],
               "bumps": [[20, 32, 0.5, 12]]},
      "start": 8, "finish": 90})";
    if (!replace.empty()) {
        const auto at = s.find(replace);
        EXPECT_NE(at, std::string::npos) << replace;
        s.replace(at, replace.size(), with);
    }
    return s;
}

TEST(LevelData, AValidFileRoundTrips) {
    std::string error;
    auto d = LevelData::Parse(Level(), error);
    ASSERT_TRUE(d) << error;
    EXPECT_EQ(d->seed, 4000000000u);
    EXPECT_EQ(d->scenery, Scenery::Rock);
    auto again = LevelData::Parse(d->ToJson(), error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(again->road.size(), 3u);
    EXPECT_EQ(again->pieces, d->pieces);
    EXPECT_EQ(again->heights.size(), 9u);
}

TEST(LevelData, BadFilesAreRefusedWithTheReason) {
    struct Case {
        const char* replace;
        const char* with;
        const char* reason;
    };
    const Case cases[] = {
        {"\"countX\": 3", "\"countX\": 4", "countX x countZ"},  // heights do not fill the grid
        {"\"cell\": 60", "\"cell\": 0", "terrain.cell"},        // no cell size
        {"[0,0,50,7,0], ", "", ""},                             // still two points: valid
        {"[[0,0,0,7,0], [0,0,50,7,0], [0,0,100,7,0]]", "[[0,0,0,7,0]]", "fewer than two"},
        {"[0,0,50,7,0]", "[0,0,50,1,0]", "width"},      // a 1 m road
        {"[0,0,50,7,0]", "[0,0,50,7,45]", "bank"},      // banked like a wall
        {"\"finish\": 90", "\"finish\": 5", "finish"},  // finish before the start
        {"\"rock\"", "\"lava\"", "scenery"},
        {"\"pieces\": [\"Road_4_a\", \"Road_45_b\"]", "\"pieces\": []", "no pieces"},
        {"[20, 32, 0.5, 12]", "[20, 32, 0.5, 0]", "wavelength"},
        {"\"heights\": [0,0,0", "\"heights\": [1e30,0,0", "out of range"},
    };
    for (const Case& c : cases) {
        std::string error;
        auto d = LevelData::Parse(Level(c.replace, c.with), error);
        if (std::string(c.reason).empty()) {
            EXPECT_TRUE(d) << c.with << ": " << error;
        } else {
            EXPECT_FALSE(d) << c.with;
            EXPECT_NE(error.find(c.reason), std::string::npos) << c.with << " gave: " << error;
        }
    }
    std::string error;
    EXPECT_FALSE(LevelData::Parse("[1, 2", error));
    EXPECT_FALSE(LevelData::Parse("", error));
}

// The terrain's heights and the decoration lists are read from the text without the JSON reader
// where they are plain; the outcome must be what the JSON reader gives, bit for bit, errors
// included. A second key of each makes the parser take the ordinary way, so each spelling is read
// both ways.
TEST(LevelData, ListsReadFromTheTextEqualTheJsonReadersBitForBit) {
    auto bothWays = [](const std::string& text, const std::string& what) {
        SCOPED_TRACE(what);
        std::string fastError, fullError;
        auto fast = LevelData::Parse(text, fastError);
        auto full = LevelData::Parse(
            "{\"zz\": {\"heights\": 0, \"decor\": 0, \"props\": 0}, " + text.substr(text.find('{') + 1), fullError);
        ASSERT_EQ(static_cast<bool>(fast), static_cast<bool>(full)) << fastError << " / " << fullError;
        EXPECT_EQ(fastError, fullError);
        if (!fast) return;
        ASSERT_EQ(fast->heights.size(), full->heights.size());
        EXPECT_EQ(0, std::memcmp(fast->heights.data(), full->heights.data(), fast->heights.size() * sizeof(float)));
        for (auto list : {&LevelData::decor, &LevelData::props}) {
            const auto &a = (*fast).*list, &b = (*full).*list;
            ASSERT_EQ(a.size(), b.size());
            for (std::size_t i = 0; i < a.size(); ++i) {
                EXPECT_EQ(a[i].kind, b[i].kind);
                const float va[5] = {a[i].position.x, a[i].position.y, a[i].position.z, a[i].yaw, a[i].scale};
                const float vb[5] = {b[i].position.x, b[i].position.y, b[i].position.z, b[i].yaw, b[i].scale};
                EXPECT_EQ(0, std::memcmp(va, vb, sizeof va)) << i;
            }
        }
    };
    const char* heights[] = {
        "0,0,0, 0,0,0, 0,0,0",                                                              // whole numbers
        "-0,0.5,1e2,1E+2,-1.5e-3,12345.678,-0.0,99999,7",                                   // -0 is a whole 0
        "28.170000076293945, 27.950000762939453,\n 0.1,0.2,0.3,0.30000001192092896,1,2,3",  // as the files write them
        "0.1,0.1,0.1,0.1,0.1,0.1,0.1,0.1",                                                  // too few
        "01,0,0,0,0,0,0,0,0",  // not JSON: the reader says so
        ".5,0,0,0,0,0,0,0,0",
        "1.,0,0,0,0,0,0,0,0",
        "NaN,0,0,0,0,0,0,0,0",
        "1e400,0,0,0,0,0,0,0,0",
        "\"a\",0,0,0,0,0,0,0,0",
        "[0],0,0,0,0,0,0,0,0",
        "1e5,-1e5,100001,0,0,0,0,0,0",
    };
    for (const char* h : heights) bothWays(Level("0,0,0, 0,0,0, 0,0,0", h), h);
    const char* decor[] = {
        R"(["pine", -96.7300033569336, 5.52, 304.03, 100.0, 1.13], ["bush",0,0,0,0,1])",  // as the files write them
        R"(["pine", 1, 2, 3, 4])",                                                        // five values: refused
        R"(["pi\"ne", 1, 2, 3, 4, 5])",
        R"(["caf\u00e9", 1, 2, 3, 4, 5])",  // escapes: the reader's way
        R"(["pine", 1, 2, 3, 4, 1e6])",
        R"(["pine", 1, 2, 3, 4, -0])",  // out of range; -0
        R"([7, 1, 2, 3, 4, 5])",
        R"(["pine", 1, 2, 3, 4, 5], )",  // no kind; a trailing comma
    };
    for (const char* d : decor)
        for (const char* key : {"decor", "props"})
            bothWays(Level("\"start\": 8", std::string("\"") + key + "\": [" + d + "], \"start\": 8"), d);
    for (const char* level : {"Levels/Level1.level.json", "Levels/Level30.level.json", "Levels/Level55.level.json"}) {
        std::string text;
        ASSERT_TRUE(engine::Resources::ReadText(level, text)) << level;
        bothWays(text, level);
    }
}

// One slider and one balloon loop, appended to the minimal level.
const char* kMovers = R"("finish": 90,
      "movers": [{"kind": "slider", "p": [2, 0, 50], "dir": [2, 0, 0], "amp": 1.5, "freq": 0.15,
                  "min": -1.2, "max": 1.2, "size": [2, 1, 1], "yaw": 0}],
      "paths": [{"kind": "balloon", "points": [[0, 40, 0], [30, 42, 20], [0, 44, 40]], "speed": 2.5, "start": 3}])";

TEST(LevelData, MoversAndPathsRoundTrip) {
    std::string error;
    auto d = LevelData::Parse(Level("\"finish\": 90", kMovers), error);
    ASSERT_TRUE(d) << error;
    ASSERT_EQ(d->movers.size(), 1u);
    EXPECT_FLOAT_EQ(d->movers[0].direction.x, 1.0f);  // made a unit direction
    ASSERT_EQ(d->paths.size(), 1u);
    EXPECT_EQ(d->paths[0].points.size(), 3u);
    auto again = LevelData::Parse(d->ToJson(), error);
    ASSERT_TRUE(again) << error;
    ASSERT_EQ(again->movers.size(), 1u);
    EXPECT_FLOAT_EQ(again->movers[0].max, 1.2f);
    EXPECT_FLOAT_EQ(again->movers[0].frequency, 0.15f);
    EXPECT_EQ(again->paths[0].kind, "balloon");
    EXPECT_FLOAT_EQ(again->paths[0].speed, 2.5f);
    // A level without them writes neither list.
    auto plain = LevelData::Parse(Level(), error);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->ToJson().find("movers"), std::string::npos);
}

TEST(LevelData, BadMoversAndPathsAreRefused) {
    const std::pair<const char*, const char*> cases[] = {
        {"\"dir\": [2, 0, 0]", "\"dir\": [0, 0, 0]"},    // no direction
        {"\"min\": -1.2", "\"min\": 3"},                 // limits the wrong way round
        {"\"freq\": 0.15", "\"freq\": -1"},              // backwards in time
        {"\"size\": [2, 1, 1]", "\"size\": [2, 0, 1]"},  // a flat block
        {"[30, 42, 20], ", ""},                          // a loop of two points
        {"\"speed\": 2.5", "\"speed\": 1e9"},
    };
    for (const auto& [replace, with] : cases) {
        std::string movers = kMovers, error;
        const auto at = movers.find(replace);
        ASSERT_NE(at, std::string::npos) << replace;
        movers.replace(at, std::string(replace).size(), with);
        EXPECT_FALSE(LevelData::Parse(Level("\"finish\": 90", movers), error)) << with;
        EXPECT_FALSE(error.empty());
    }
}

TEST(LevelData, TheRoadIsSampledEvenlyWithItsBumps) {
    std::string error;
    auto d = LevelData::Parse(Level(), error);
    ASSERT_TRUE(d) << error;
    const auto s = SampleRoad(*d);
    ASSERT_GE(s.size(), 50u);
    for (std::size_t i = 1; i < s.size(); ++i) {
        EXPECT_NEAR(s[i].distance - s[i - 1].distance, kRoadStep, 1e-4f);
        EXPECT_NEAR(s[i].forward.z, 1.0f, 1e-3f);
    }
    EXPECT_NEAR(s.back().distance, 100.0f, kRoadStep);
    // One bump of 0.5 m over 12 m starting at 20 m: highest in its middle, flat outside.
    EXPECT_NEAR(RoadAt(s, 26.0f).position.y, 0.5f, 1e-3f);
    EXPECT_NEAR(RoadAt(s, 19.0f).position.y, 0.0f, 1e-4f);
    EXPECT_NEAR(RoadAt(s, 33.0f).position.y, 0.0f, 1e-4f);
    // Interpolated between samples and clamped at the ends.
    EXPECT_NEAR(RoadAt(s, 41.0f).position.z, 41.0f, 0.01f);
    EXPECT_NEAR(RoadAt(s, 500.0f).position.z, s.back().position.z, 1e-4f);
    float dist = 0;
    EXPECT_EQ(NearestSample(s, 3.0f, 40.1f, &dist), 20);
    EXPECT_NEAR(dist, 3.0f, 0.01f);
}

TEST(LevelData, BankedSurfaceDropsOnTheRight) {
    RoadSample s;
    s.position = {0, 10, 0};
    s.forward = {0, 0, 1};
    s.right = {1, 0, 0};
    s.bank = 5.0f;
    EXPECT_LT(s.Surface(3.0f).y, 10.0f);
    EXPECT_GT(s.Surface(-3.0f).y, 10.0f);
}

TEST(RoadMarkers, OnlyTheListedMarkersCount) {
    EXPECT_TRUE(HasRoadMarker("Road_45_b"));
    EXPECT_TRUE(HasRoadMarker("x_7_y"));
    EXPECT_FALSE(HasRoadMarker("Road_4_a"));    // "_4" alone is no marker
    EXPECT_FALSE(HasRoadMarker("Road_450_a"));  // nor is "_450_"
    EXPECT_FALSE(HasRoadMarker("Ramp_3_a"));
}

TEST(LevelDressing, FollowsTheLevelRanges) {
    struct Row {
        int level;
        const char* env;
        const char* slot0;
        bool marker, change;
    };
    const Row rows[] = {
        {1, "Env/Forest", "Textures/Road/asphalt", false, true},  // asphalt on both slots
        {7, "Env/Forest", "Textures/Road/asphalt", false, true},
        {8, "Env/Rock", "Textures/Road/edge2_stone", true, true},
        {9, "Env/Desert", "Textures/Road/edge4_desert", true, true},
        {11, "Env/Desert", "Textures/Road/edge4_desert", true, true},
        {12, "Env/Forest", "Textures/Road/edge1_dirt", true, true},
        {17, "Env/Rock", "Textures/Road/edge2_stone", true, true},
        {23, "Env/Desert", "Textures/Road/edge4_desert", true, true},
        {30, "Env/Forest", "Textures/Road/edge1_dirt", true, true},
        {44, "Env/Rock", "Textures/Road/edge2_stone", true, true},
        {50, "Env/Forest", "Textures/Road/edge1_dirt", true, true},
        {55, "Env/Forest", "", false, false},  // keeps its own materials
        {61, "Env/Forest", "Textures/Road/edge1_dirt", true, true},
    };
    for (const Row& r : rows) {
        const LevelDressing d = DressingOfLevel(r.level);
        ASSERT_FALSE(d.environment.empty()) << r.level;
        EXPECT_EQ(d.environment.front(), r.env) << r.level;
        EXPECT_EQ(d.slot0, r.slot0) << r.level;
        EXPECT_EQ(d.markerCheck, r.marker) << r.level;
        EXPECT_EQ(d.changeMaterials, r.change) << r.level;
    }
    EXPECT_EQ(DressingOfLevel(10).environment.size(), 2u);  // the desert adds its dust
    EXPECT_TRUE(DressingOfLevel(10).desertLights);
}

TEST(ContentIndex, PathRangesExpand) {
    EXPECT_EQ(ExpandPath("KzGravity"), std::vector<std::string>{"KzGravity"});
    const auto levels = ExpandPath("Ins/Level{1..50}Ex");
    ASSERT_EQ(levels.size(), 50u);
    EXPECT_EQ(levels.front(), "Ins/Level1Ex");
    EXPECT_EQ(levels.back(), "Ins/Level50Ex");
    EXPECT_TRUE(ExpandPath("A{3..1}").empty());
    EXPECT_TRUE(ExpandPath("A{x..2}").empty());
    EXPECT_TRUE(ExpandPath("A{1..2").empty());
}

}  // namespace
}  // namespace game
