// The scene file of "Menu" as data: every object the controller looks up by name, tag and path
// is there, every reference of the controllers' fields names an object of the file, and every
// menu component class it uses is registered.
#include "engine/core/ComponentRegistry.h"
#include "game/cameras/ViewCameras.h"
#include "game/menu/MenuComponents.h"
#include "game/props/Props.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace game {
namespace {

using Json = nlohmann::json;

// One named object of the scene. The pointer leads into the fixture's parsed document and owns
// nothing, so a node is usable only while that document stays unchanged.
struct Node {
    std::string path;  // from the root object, "A/B/C"
    const Json* json;
};

class MenuSceneFile : public ::testing::Test {
protected:
    // A file that cannot be opened or is not valid JSON makes parse throw, so the test fails here
    // before any check runs.
    MenuSceneFile() {
        std::ifstream in(std::string(RB_SOURCE_DIR) + "/content/Scenes/Menu.scene.json");
        scene = Json::parse(in);
        for (const Json& o : scene["objects"]) Walk(o, "");
    }
    void Walk(const Json& o, const std::string& parent) {
        // The return comes before the children are visited, so nothing below a nameless entry is
        // recorded either.
        if (!o.contains("name")) return;  // a template instance
        const std::string path =
            parent.empty() ? o["name"].get<std::string>() : parent + "/" + o["name"].get<std::string>();
        nodes.push_back({path, &o});
        // If two objects carry the same tag, the one walked last wins.
        if (o.contains("tag")) tags[o["tag"]] = path;
        if (o.contains("children"))
            for (const Json& c : o["children"]) Walk(c, path);  // by reference: nodes keep pointers into the file
    }
    // A path whose head is found by name anywhere (as references and GameObject::Find do).
    bool Exists(const std::string& ref) const {
        // A reference matches the whole path or its tail, and a tail must begin at a name
        // boundary. For "Panel/Image" (11 characters) in "ModalWindow/Panel/Image" (23), at is 12
        // and the character before it is a slash, so it matches; in "MyPanel/Image" at is 2, after
        // a "y", so it does not.
        for (const Node& n : nodes) {
            if (n.path == ref) return true;
            const size_t at = n.path.size() >= ref.size() ? n.path.size() - ref.size() : std::string::npos;
            if (at != std::string::npos && n.path.compare(at, ref.size(), ref) == 0 &&
                (at == 0 || n.path[at - 1] == '/'))
                return true;
        }
        return false;
    }
    bool Under(const std::string& tag, const std::string& child) const {
        auto it = tags.find(tag);
        return it != tags.end() && Exists(it->second + "/" + child);
    }
    // Compares the complete path from the root, not a tail as Exists does. An object without a
    // components array counts as having none.
    const Json* ComponentOf(const std::string& objectName, const std::string& cls) const {
        for (const Node& n : nodes)
            if (n.path == objectName)
                for (const Json& c : n.json->value("components", Json::array()))
                    if (c["class"] == cls) return &c;
        return nullptr;
    }

    Json scene;
    std::vector<Node> nodes;
    std::map<std::string, std::string> tags;
};

TEST_F(MenuSceneFile, HoldsEveryObjectTheMenuLooksUp) {
    for (const char* p :
         {"MainMenuNew/BGTOP/CarName/CarNameText", "MainMenuNew/BGLOWRIGHT/Color/ColorSprite",
          "MainMenuNew/BGLOWRIGHT/Rim/RimSprite", "NewGUI/Scrolls/ScrollShop", "ModalWindow/Panel/Image/UpgradeCost",
          "ModalWindow/Panel/Image/Description", "ModalWindow/Panel/Image/Close", "ModalWindow/Panel/Image/Progress",
          "MainMenuNew/CarModelArea/CarLockSign", "MainMenuNew/CarModelArea/BuyButton/BuyCoinText",
          "MainMenuNew/BGTOP/Middle/FillOil/OilCostBG/OilCostText", "MainMenuNew/BGTOP/Top/Gas/GasInfoBG/GasInfoText",
          "MainMenuNew/BGTOP/Middle/FillOil/OilText", "MainMenuNew/BGTOP/Middle/Repair/RepairCostBG/RepairCostText",
          "MainMenuNew/BGTOP/Middle/Repair/RepairIcon/RepairText",
          "MainMenuNew/BGTOP/Top/Coin/CoinInfoBG/CoinInfoText"})
        EXPECT_TRUE(Exists(p)) << p;
    // These paths start at ScrollShop, below the root, and rely on the tail match of Exists.
    for (const char* s : {"Brake", "Suspension", "Steer"})
        for (int i = 1; i <= 3; ++i)
            EXPECT_TRUE(Exists(std::string("ScrollShop/") + s + "/UpgradeSection/Upgrade" + std::to_string(i) + "BG"))
                << s << i;
    for (const char* tag : {"ProfilePanel", "SettingsPanel", "LevelScroll", "MenuManager", "Level_1_10", "Level_11_20",
                            "Level_21_30", "Level_31_40", "Level_41_50"})
        EXPECT_TRUE(tags.count(tag)) << tag;
    // The name appears twice because the object tagged SettingsPanel must have a child that is
    // also called SettingsPanel.
    for (int i = 1; i <= 4; ++i)
        EXPECT_TRUE(Under("SettingsPanel", "SettingsPanel/Control/Control" + std::to_string(i)));
    for (int i = 1; i <= 5; ++i)
        EXPECT_TRUE(Under("SettingsPanel", "SettingsPanel/Audio/AudioBar/AudioBar" + std::to_string(i)));
    const char* pages[5] = {"Level_1_10", "Level_11_20", "Level_21_30", "Level_31_40", "Level_41_50"};
    for (int n = 1; n <= 50; ++n) {
        // Ten levels to a page: level 10 gives 9 / 10 = 0, the first page, and level 11 gives 10 /
        // 10 = 1, the second.
        EXPECT_TRUE(Under(pages[(n - 1) / 10], "Panel/Level" + std::to_string(n) + "/Text")) << n;
        EXPECT_TRUE(Under("LevelScroll", "Levels/LEVELBG" + std::to_string(n) + "/LEVEL" + std::to_string(n) +
                                             "/StarL" + std::to_string(n)))
            << n;
    }
    // From level 51 the outer object counts from 1 again under another prefix, while the inner
    // names keep the level number: LEVELBGT1/LEVEL51/StarL51.
    for (int n = 51; n <= 60; ++n)
        EXPECT_TRUE(Under("LevelScroll", "Levels/LEVELBGT" + std::to_string(n - 50) + "/LEVEL" + std::to_string(n) +
                                             "/StarL" + std::to_string(n)))
            << n;
}

TEST_F(MenuSceneFile, EveryReferenceNamesAnObjectAndEveryMenuClassIsRegistered) {
    engine::ComponentRegistry registry;
    RegisterMenuComponents(registry);
    RegisterViewCameras(registry);
    RegisterPropComponents(registry);
    std::set<std::string> engineClasses = {"Canvas",      "Image",        "Text",       "Button",
                                           "Shadow",      "Outline",      "ScrollRect", "RectMask2D",
                                           "AudioSource", "RoundedPanel", "Camera"};
    // Walks a field's value to any depth; it is a std::function because the lambda has to call
    // itself. Only strings that begin with "@" are references, and what follows the "@" goes to
    // Exists; numbers, booleans and other strings pass unchecked.
    std::function<void(const Json&)> refs = [&](const Json& v) {
        if (v.is_string() && v.get<std::string>().rfind("@", 0) == 0) {
            EXPECT_TRUE(Exists(v.get<std::string>().substr(1))) << v;
        } else if (v.is_array() || v.is_object()) {
            for (const Json& e : v) refs(e);
        }
    };
    for (const Node& n : nodes)
        for (const Json& c : n.json->value("components", Json::array())) {
            const std::string cls = c["class"];
            EXPECT_TRUE(registry.Has(cls) || engineClasses.count(cls)) << cls << " on " << n.path;
            if (c.contains("fields")) refs(c["fields"]);
        }
    // The sixty level buttons, each its own class.
    for (int n = 1; n <= 60; ++n) {
        const std::string bg = n <= 50 ? "LEVELBG" + std::to_string(n) : "LEVELBGT" + std::to_string(n - 50);
        // ComponentOf needs the full path, so level 51 is looked for at LEVELBGT1/LEVEL51 below
        // the whole chain of parents, with the class Level51.
        EXPECT_NE(ComponentOf("NewGUI/Scrolls/ScrollLevel/LevelScroll/Levels/" + bg + "/LEVEL" + std::to_string(n),
                              "Level" + std::to_string(n)),
                  nullptr)
            << n;
    }
}

}  // namespace
}  // namespace game
