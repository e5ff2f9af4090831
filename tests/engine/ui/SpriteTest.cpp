// Sprites load by resource path from the textures of the content directory.
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "engine/render/RenderResources.h"
#include "engine/render/Texture.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UiSystem.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace engine {
namespace {

TEST(Sprite, LoadsThePictureOfItsPathAndIsNullWithoutOne) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "rb-ui-sprite-test";
    std::filesystem::create_directories(dir / "Hud");
    Texture picture(32, 16, Color::red());
    // The file sits at the resource path plus ".png" under the content directory, so the load of
    // "Hud/gas" below finds it.
    ASSERT_TRUE(picture.SavePng((dir / "Hud/gas.png").string()));
    Engine engine;
    // The content directory is shared by everything that uses Resources, so the current one is
    // kept here and put back at the end.
    const std::filesystem::path content = Resources::contentDir();
    Resources::SetContentDir(dir);
    RenderResources::RegisterLoaders();
    InstallUi(engine);
    std::shared_ptr<Sprite> gas = Resources::Load<Sprite>("Hud/gas");
    ASSERT_NE(gas, nullptr);
    ASSERT_NE(gas->texture(), nullptr);
    // Width and height differ, so swapping them would fail here.
    EXPECT_EQ(gas->size(), Vector2(32, 16));
    EXPECT_EQ(gas->texture()->GetPixel(3, 3), Color::red());
    // Comparing shared pointers compares addresses: the second load must return the very same
    // object, not an equal copy.
    EXPECT_EQ(Resources::Load<Sprite>("Hud/gas"), gas) << "loaded once, then cached";
    {
        LogCapture log;
        // A path without a picture gives null and a warning that names the path.
        EXPECT_EQ(Resources::Load<Sprite>("Hud/none"), nullptr);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "Hud/none"));
    }
    Resources::ResetForTests();
    Resources::SetContentDir(content);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace engine
