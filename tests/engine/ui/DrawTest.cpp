// Drawing into ImGui draw lists without a GPU: an ImGui context with the real font atlas, a frame
// opened around the engine's render phase, and checks on the vertices the UI wrote.
#include "UiFixture.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

#include "engine/core/Debug.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Outline.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFont.h"
#include "engine/ui/UiFonts.h"

#include <imgui.h>

#include <cstdlib>

namespace engine::testing {
namespace {

class DrawTest : public UiFixture {
protected:
    void SetUp() override {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(1920, 1080);
        io.IniFilename = nullptr;
        InstallUiFonts();
    }
    void TearDown() override { ImGui::DestroyContext(); }

    // Runs one engine frame inside an ImGui frame; returns the background list's vertices.
    const ImVector<ImDrawVert>& DrawFrame() {
        ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
        ImGui::NewFrame();
        Frame();
        ImGui::EndFrame();
        return ImGui::GetBackgroundDrawList()->VtxBuffer;
    }
};

TEST_F(DrawTest, AChineseLabelDrawsOneQuadPerGlyphInsideItsRectangle) {
    ASSERT_NE(UiFont::Current(), nullptr);
    GameObject* go = Element("Title", nullptr, {0, 0}, {600, 200});
    auto* text = go->AddComponent<Text>();
    text->text = "任务 1";
    text->fontSize = 80;
    text->alignment = TextAnchor::MiddleCenter;
    text->color = Color(1, 0, 0);
    LogCapture log;
    const ImVector<ImDrawVert>& v = DrawFrame();
    ASSERT_EQ(v.Size, 3 * 4) << "任, 务 and 1; the space draws nothing";
    for (const ImDrawVert& vert : v) {
        // The rectangle spans x 660 … 1260 and y 440 … 640 (ImGui's y runs down).
        EXPECT_GE(vert.pos.x, 660.0f);
        EXPECT_LE(vert.pos.x, 1260.0f);
        EXPECT_GE(vert.pos.y, 440.0f);
        EXPECT_LE(vert.pos.y, 640.0f);
        EXPECT_EQ(vert.col, IM_COL32(255, 0, 0, 255));
    }
    EXPECT_FALSE(log.Contains("has no glyph")) << "the glyph list holds the game's characters";
}

TEST_F(DrawTest, ControlCharactersDrawNothingAndAreNotReported) {
    GameObject* go = Element("Label", nullptr, {0, 0}, {600, 200});
    go->AddComponent<Text>()->text = "a\r\nb\tc";  // a text file's line end and a tab
    LogCapture log;
    const ImVector<ImDrawVert>& v = DrawFrame();
    EXPECT_EQ(v.Size, 3 * 4);
    EXPECT_FALSE(log.Contains("has no glyph"));
}

TEST_F(DrawTest, ACharacterMissingFromTheAtlasIsReportedOnce) {
    GameObject* go = Element("Label", nullptr, {0, 0}, {600, 200});
    go->AddComponent<Text>()->text = "龘 龘";
    LogCapture log;
    DrawFrame();
    DrawFrame();
    EXPECT_EQ(log.Count(LogLevel::Warning,
                        "UI font has no glyph for U+9F98 in the text \"龘 龘\"; add the character to "
                        "content/UI/glyphs.txt"),
              1u);
}

TEST_F(DrawTest, ImagesDrawTheirEffectsFirstAndFadeWithTheirGroup) {
    GameObject* go = Element("Panel", nullptr, {0, 0}, {200, 100});
    auto* image = go->AddComponent<Image>();
    image->color = Color(0, 0, 1, 1);
    auto* outline = go->AddComponent<Outline>();
    outline->effectColor = Color(1, 1, 0, 1);
    outline->effectDistance = Vector2(5, -5);
    canvasObject->AddComponent<CanvasGroup>()->alpha = 0.5f;
    const ImVector<ImDrawVert>& v = DrawFrame();
    ASSERT_EQ(v.Size, 5 * 4) << "four outline copies, then the image";
    EXPECT_EQ(v[0].col, IM_COL32(255, 255, 0, 128));
    EXPECT_EQ(v[16].col, IM_COL32(0, 0, 255, 128));
    // The first copy is shifted by (5, -5) canvas units: right and down on the screen.
    EXPECT_FLOAT_EQ(v[0].pos.x, v[16].pos.x + 5.0f);
    EXPECT_FLOAT_EQ(v[0].pos.y, v[16].pos.y + 5.0f);
}

TEST_F(DrawTest, AFilledImageShowsOnlyItsFill) {
    struct Case {
        Image::FillMethod method;
        int origin;
        float amount;
        int vertices;
        float minX, maxX;  // screen x extent of what is drawn (the image spans 860 … 1060)
    };
    const Case cases[] = {
        {Image::FillMethod::Horizontal, 0, 0.25f, 4, 860, 910},
        {Image::FillMethod::Horizontal, 1, 0.25f, 4, 1010, 1060},
        {Image::FillMethod::Vertical, 0, 0.5f, 4, 860, 1060},
        // a quarter turn clockwise from the bottom: centre, bottom middle, bottom-left corner, left middle
        {Image::FillMethod::Radial360, 0, 0.25f, 4, 860, 960},
        {Image::FillMethod::Horizontal, 0, 0.0f, 0, 0, 0},
    };
    GameObject* go = Element("Gauge", nullptr, {0, 0}, {200, 200});
    auto* image = go->AddComponent<Image>();
    image->type = Image::Type::Filled;
    for (const Case& c : cases) {
        image->fillMethod = c.method;
        image->fillOrigin = c.origin;
        image->fillAmount = c.amount;
        const ImVector<ImDrawVert>& v = DrawFrame();
        ASSERT_EQ(v.Size, c.vertices) << static_cast<int>(c.method) << " " << c.amount;
        for (const ImDrawVert& vert : v) {
            EXPECT_GE(vert.pos.x, c.minX - 1e-3f);
            EXPECT_LE(vert.pos.x, c.maxX + 1e-3f);
        }
    }
}

TEST_F(DrawTest, MousePressesOverAnImGuiWindowStayWithIt) {
    GameObject* go = Target("Button", {0, 0}, {200, 100});
    auto* trigger = go->AddComponent<EventTrigger>();
    EventLog log;
    log.Attach(*trigger);
    auto frameWithImGuiCapturing = [&](bool capture) {
        ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
        ImGui::NewFrame();
        ImGui::GetIO().WantCaptureMouse = capture;  // as when the mouse is over an overlay window
        Frame();
        ImGui::EndFrame();
    };
    Down({960, 540});
    frameWithImGuiCapturing(true);
    Up({960, 540});
    frameWithImGuiCapturing(true);
    EXPECT_TRUE(log.events.empty());
    Down({960, 540}, 0);  // touches are no ImGui business
    frameWithImGuiCapturing(true);
    Up({960, 540}, 0);
    frameWithImGuiCapturing(false);
    EXPECT_EQ(log.events, (std::vector<std::string>{"down", "up", "click"}));
}

TEST_F(DrawTest, AMaskClipsWhatLiesBelowItToItsRectangle) {
    GameObject* view = Element("View", nullptr, {0, 0}, {400, 200});
    view->AddComponent<RectMask2D>();
    Target("Wide", {0, 0}, {1000, 100}, &view->transform());
    DrawFrame();
    ImGui::Render();
    const ImDrawList* list = ImGui::GetBackgroundDrawList();
    bool found = false;
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
        if (cmd.ElemCount == 0) continue;
        found = true;
        // The viewport spans x 760 … 1160 and y 440 … 640 (ImGui's y runs down).
        EXPECT_FLOAT_EQ(cmd.ClipRect.x, 760);
        EXPECT_FLOAT_EQ(cmd.ClipRect.y, 440);
        EXPECT_FLOAT_EQ(cmd.ClipRect.z, 1160);
        EXPECT_FLOAT_EQ(cmd.ClipRect.w, 640);
    }
    EXPECT_TRUE(found);
}

TEST(UiFonts, AMissingFontFileFallsBackToTheBuiltInFontWithAWarning) {
    ImGui::CreateContext();
    setenv("RIDGEBACK_UI_FONT", "/nonexistent/font.ttf", 1);
    LogCapture log;
    InstallUiFonts();
    unsetenv("RIDGEBACK_UI_FONT");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "UI font /nonexistent/font.ttf: cannot open the file"));
    EXPECT_NE(UiFont::Current(), nullptr);
    ImGui::DestroyContext();
}

// A damaged or hostile font file is refused whole (FreeType reads it first) and the built-in
// font takes over with a warning; nothing of it reaches the atlas.
TEST(UiFonts, AFontFreeTypeRefusesFallsBackToTheBuiltInFont) {
    std::ifstream in(kDefaultUiFontPath, std::ios::binary);
    const std::string real{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_GT(real.size(), 100000u);
    std::string tables = real.substr(0, 4096);
    for (std::size_t at = 12; at + 16 <= 4096; at += 16)  // every table offset and length out of bounds
        for (std::size_t b = 8; b < 16; ++b) tables[at + b] = '\x7f';
    const std::pair<const char*, std::string> cases[] = {
        {"magic then garbage", std::string("\x00\x01\x00\x00", 4) + std::string(5000, '\xff')},
        {"cut after its first 4 KiB", real.substr(0, 4096)},
        {"tables pointing past the end", tables},
    };
    const std::string path = (std::filesystem::temp_directory_path() / "rb-ui-hostile-font.ttf").string();
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        ImGui::CreateContext();
        setenv("RIDGEBACK_UI_FONT", path.c_str(), 1);
        LogCapture log;
        InstallUiFonts();
        unsetenv("RIDGEBACK_UI_FONT");
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "using the built-in font")) << what;
        EXPECT_NE(UiFont::Current(), nullptr);
        ImGui::DestroyContext();
    }
    std::filesystem::remove(path);
}

// Fonts FreeType opens but the atlas builder cannot use (found by fuzzing: each stopped the
// program inside the builder) are refused the same way, with the reason.
TEST(UiFonts, AFontTheAtlasCannotHoldFallsBackToTheBuiltInFont) {
    const std::pair<const char*, const char*> cases[] = {
        {"found-no-glyph-of-the-set.ttf", "the font holds none of the characters the game shows"},
        {"found-glyph-too-large.ttf", "is far larger than the font size"},
    };
    for (const auto& [file, reason] : cases) {
        SCOPED_TRACE(file);
        const std::string path = std::string(RB_SOURCE_DIR) + "/tests/fuzz/corpus/font/" + file;
        ASSERT_TRUE(std::filesystem::is_regular_file(path)) << path;
        ImGui::CreateContext();
        setenv("RIDGEBACK_UI_FONT", path.c_str(), 1);
        LogCapture log;
        InstallUiFonts();
        unsetenv("RIDGEBACK_UI_FONT");
        EXPECT_TRUE(log.Contains(LogLevel::Warning, reason));
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "using the built-in font"));
        EXPECT_NE(UiFont::Current(), nullptr);
        ImGui::DestroyContext();
    }
}

}  // namespace
}  // namespace engine::testing
