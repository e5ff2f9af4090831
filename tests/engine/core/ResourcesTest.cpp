// Resources by path: typed loaders, caching, missing resources, the content directory.
#include "CoreFixture.h"

#include "engine/core/Resources.h"

#include <filesystem>
#include <fstream>

using namespace engine;

namespace {

// The tests load a small text type through Resources and count how often its loader or a lazy
// maker runs. A load is answered from a registration if there is one, otherwise from the cache,
// and otherwise by the type's loader, which reads a file below the content directory. SetUp points
// that directory at a temporary folder holding Texts/hello.txt and registers the loader; TearDown
// puts the earlier directory back.
struct TextAsset {
    std::string text;
};

struct ResourceFixture : coretest::World {
    // The test's name is part of the folder name, so one test's files stay apart from another's.
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("rb-resources-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                 "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Read while the fixture is being constructed, before SetUp replaces the setting that TearDown
    // has to restore.
    std::filesystem::path previous = Resources::contentDir();
    int loads = 0;
    void SetUp() override {
        std::filesystem::create_directories(dir / "Texts");
        std::ofstream(dir / "Texts" / "hello.txt") << "hello";
        Resources::SetContentDir(dir);
        Resources::RegisterLoader<TextAsset>([this](const std::string& path) -> std::shared_ptr<TextAsset> {
            // Counted before the file is read, so a failed attempt would count as well.
            ++loads;
            std::string text;
            if (!Resources::ReadText(path + ".txt", text)) return nullptr;
            return std::make_shared<TextAsset>(TextAsset{text});
        });
    }
    void TearDown() override {
        Resources::SetContentDir(previous);
        std::filesystem::remove_all(dir);
    }
};

}  // namespace

TEST_F(ResourceFixture, LoadsThroughTheTypesLoaderOnceAndCaches) {
    auto a = Resources::Load<TextAsset>("Texts/hello");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text, "hello");
    // The same pointer comes back, not an equal copy, and the loader is not run again until the
    // cache is cleared.
    EXPECT_EQ(Resources::Load<TextAsset>("Texts/hello"), a);
    EXPECT_EQ(loads, 1);
    Resources::ClearCache();
    EXPECT_NE(Resources::Load<TextAsset>("Texts/hello"), nullptr);
    EXPECT_EQ(loads, 2);
}

TEST_F(ResourceFixture, MissingResourceIsNullWithOneWarningPerPath) {
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Resources::Load<TextAsset>("Texts/missing"), nullptr);
    EXPECT_EQ(log.CountAt(LogLevel::Warning), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Resource 'Texts/missing' of type"));
    EXPECT_EQ(Resources::TryLoad<TextAsset>("Texts/other"), nullptr);
    EXPECT_EQ(log.CountAt(LogLevel::Warning), 1u);  // TryLoad is quiet
    // A type nobody registered a loader for.
    EXPECT_EQ(Resources::Load<int>("Texts/hello"), nullptr);
    // The path was loadable as a TextAsset, but resources are looked up by type as well as by
    // path, so asking for an int gives a warning of its own.
    EXPECT_EQ(log.CountAt(LogLevel::Warning), 2u);
}

TEST_F(ResourceFixture, RegisteredResourcesWinOverLoaders) {
    auto mine = std::make_shared<TextAsset>(TextAsset{"mine"});
    Resources::Register<TextAsset>("Texts/hello", mine);
    EXPECT_EQ(Resources::Load<TextAsset>("Texts/hello"), mine);
    // hello.txt is on disk and would have given "hello"; zero loads shows that the loader was not
    // even asked.
    EXPECT_EQ(loads, 0);
}

TEST_F(ResourceFixture, LazyResourcesAreMadeOnceOnFirstLoadAndStayAcrossCacheClears) {
    int made = 0;
    Resources::RegisterLazy<TextAsset>("Texts/hello", [&] {
        ++made;
        return std::make_shared<TextAsset>(TextAsset{"painted"});
    });
    EXPECT_TRUE(Resources::IsRegistered<TextAsset>("Texts/hello"));
    EXPECT_EQ(made, 0);  // nothing is made until someone asks
    auto a = Resources::TryLoad<TextAsset>("Texts/hello");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text, "painted");  // the lazy registration wins over the type's loader, like Register
    Resources::ClearCache();
    // ClearCache drops what loaders produced but not this object, so the pointer is the same and
    // the maker is not run a second time.
    EXPECT_EQ(Resources::Load<TextAsset>("Texts/hello"), a);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(loads, 0);

    // A maker that finds nothing counts as missing (one warning), and is not asked again.
    Resources::RegisterLazy<TextAsset>("Texts/none", [&]() -> std::shared_ptr<TextAsset> {
        ++made;
        return nullptr;
    });
    EXPECT_EQ(Resources::Load<TextAsset>("Texts/none"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Resource 'Texts/none' of type"));
    EXPECT_EQ(made, 2);

    // A maker may register other resources of its set; a later Register replaces a lazy one.
    Resources::RegisterLazy<TextAsset>("Texts/a", [&] {
        ++made;
        Resources::Register<TextAsset>("Texts/b", std::make_shared<TextAsset>(TextAsset{"b"}));
        return std::make_shared<TextAsset>(TextAsset{"a"});
    });
    // Texts/b is lazy at first. Loading Texts/a runs a maker that registers a finished "b" over
    // it, so this maker must not run, and made rises only from 2 to 3.
    Resources::RegisterLazy<TextAsset>("Texts/b", [&] {
        ADD_FAILURE() << "replaced by the set's own registration";
        return std::make_shared<TextAsset>(TextAsset{"wrong"});
    });
    EXPECT_EQ(Resources::Load<TextAsset>("Texts/a")->text, "a");
    EXPECT_EQ(Resources::Load<TextAsset>("Texts/b")->text, "b");
    EXPECT_EQ(made, 3);
}

TEST_F(ResourceFixture, ContentPathsStayInsideTheContentDirectory) {
    EXPECT_EQ(Resources::ContentPath("Texts/hello.txt"), dir / "Texts" / "hello.txt");
    for (const char* bad : {"../secret", "Texts/../../secret", "/etc/passwd", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_TRUE(Resources::ContentPath(bad).empty());
        std::string out;
        EXPECT_FALSE(Resources::ReadText(bad, out));
    }
    // Four bad paths, each tried through ContentPath and through ReadText, give 4 x 2 = 8 errors.
    EXPECT_EQ(log.CountAt(LogLevel::Error), 8u);
}
