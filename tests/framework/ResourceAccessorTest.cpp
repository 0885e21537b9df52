#include "framework/ResourceAccessor.h"

#include <gtest/gtest.h>

#include "Fixtures.h"
#include "framework/ResourceRoots.h"
#include "platform/engine/Application.h"
#include "platform/engine/TextResources.h"

namespace {

using Core::ResourceAccessor;
using Core::TextResourcePtr;

// Restores the loaders a test replaces.
class ResourceAccessorTest : public ::testing::Test {
protected:
    // Runs after the test body has ended, when replaced loaders may still refer to its dead
    // locals; putting the saved ones back keeps a later test from calling them.
    void TearDown() override {
        ResourceAccessor::TextLoader() = savedOne;
        ResourceAccessor::TextLoaderAll() = savedAll;
        Engine::TextResources::SetRoot("");
    }
    // Copied while the fixture is constructed, before the test body runs, so both members hold the
    // loaders as they were before any replacement.
    ResourceAccessor::TextLoaderFunction savedOne = ResourceAccessor::TextLoader();
    ResourceAccessor::TextLoaderAllFunction savedAll = ResourceAccessor::TextLoaderAll();
};

TEST_F(ResourceAccessorTest, EmptyPathsNeverReachTheLoaders) {
    // Both loaders add to this one counter, so a single zero at the end proves that neither was
    // called.
    int calls = 0;
    ResourceAccessor::TextLoader() = [&](const std::string&) {
        ++calls;
        return TextResourcePtr();
    };
    ResourceAccessor::TextLoaderAll() = [&](const std::string&) {
        ++calls;
        return std::optional<std::vector<TextResourcePtr>>();
    };
    EXPECT_EQ(ResourceAccessor::LoadText(""), nullptr);
    EXPECT_TRUE(ResourceAccessor::LoadTextAll("").empty());
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(ResourceAccessor::LastError().has_value());
}

TEST_F(ResourceAccessorTest, LoadersAnswerAndNoneSwitchesReadingOff) {
    auto one = std::make_shared<const Core::TextResource>(Core::TextResource{"A", "text"});
    ResourceAccessor::TextLoader() = [&](const std::string& path) { return path == "x/A" ? one : nullptr; };
    EXPECT_EQ(ResourceAccessor::LoadText("x/A"), one);
    EXPECT_EQ(ResourceAccessor::LoadText("x/B"), nullptr);
    // A null loader is a valid setting: the path that was found a moment ago now reads as missing,
    // with no exception from calling an empty function.
    ResourceAccessor::TextLoader() = nullptr;
    EXPECT_EQ(ResourceAccessor::LoadText("x/A"), nullptr);

    // A loader may answer with no list at all, and the caller still gets an empty vector.
    ResourceAccessor::TextLoaderAll() = [](const std::string&) { return std::optional<std::vector<TextResourcePtr>>(); };
    EXPECT_TRUE(ResourceAccessor::LoadTextAll("x").empty());
    ResourceAccessor::TextLoaderAll() = [&](const std::string&) {
        // The same resource twice: duplicates are kept, so the size is 2.
        return std::optional<std::vector<TextResourcePtr>>(std::vector<TextResourcePtr>{one, one});
    };
    const auto all = ResourceAccessor::LoadTextAll("x");
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], one);
    ResourceAccessor::TextLoaderAll() = nullptr;
    EXPECT_TRUE(ResourceAccessor::LoadTextAll("x").empty());
    EXPECT_FALSE(ResourceAccessor::LastError().has_value());
}

TEST_F(ResourceAccessorTest, LoaderExceptionsPassThrough) {
    // The return type is spelled out because a body that only throws would otherwise be deduced as
    // void.
    ResourceAccessor::TextLoader() = [](const std::string&) -> TextResourcePtr { throw std::runtime_error("store down"); };
    EXPECT_THROW(ResourceAccessor::LoadText("a"), std::runtime_error);
}

TEST_F(ResourceAccessorTest, DefaultLoadersReadTheEngineStore) {
    FrameworkTest::TempFolder root;
    root.Write("config/t/ItemConfig.json", "{\"rows\":[]}");
    root.Write("config/t/Alpha.txt", "alpha");
    root.Write("config/t/Alpha.json", "alpha json");
    root.Write("config/t/ignored.png", "binary");
    root.Write("config/t/sub/Deep.txt", "deep");
    root.Write("outside.txt", "outside");
    Engine::TextResources::SetRoot((root.Path()).string());

    const auto item = ResourceAccessor::LoadText("config/t/ItemConfig");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->name, "ItemConfig");
    EXPECT_EQ(item->text, "{\"rows\":[]}");
    EXPECT_EQ(ResourceAccessor::LoadText("config/t/Alpha")->text, "alpha");  // .txt is tried before .json
    EXPECT_EQ(ResourceAccessor::LoadText("config/t/Missing"), nullptr);
    EXPECT_EQ(ResourceAccessor::LoadText("config/t/ignored"), nullptr);
    // Paths that would leave the store read as missing.
    EXPECT_EQ(ResourceAccessor::LoadText("config/t/../../outside"), nullptr);
    // An absolute path is refused even where such a file exists on the machine.
    EXPECT_EQ(ResourceAccessor::LoadText("/etc/passwd"), nullptr);

    const auto all = ResourceAccessor::LoadTextAll("config/t");
    std::vector<std::pair<std::string, std::string>> seen;
    for (const auto& r : all) seen.emplace_back(r->name, r->text);
    // The image and the subfolder are left out, and names carry no extension. Alpha.txt precedes
    // Alpha.json, which plain sorting by full file name would reverse.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Alpha", "alpha"}, {"Alpha", "alpha json"}, {"ItemConfig", "{\"rows\":[]}"}};
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(ResourceAccessor::LoadTextAll("config/none").empty());
}

TEST_F(ResourceAccessorTest, TheStoreDefaultsToResourcesInThePackagedFilesFolder) {
    FrameworkTest::TempFolder packaged;
    packaged.Write("Resources/lang/Ui.bytes", "bytes text");
    Engine::Application::SetStreamingAssetsPath(packaged.Path().string());
    // The empty root selects the default place, Resources below the folder set on the line before.
    Engine::TextResources::SetRoot("");
    const auto ui = ResourceAccessor::LoadText("lang/Ui");
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(ui->name, "Ui");
    EXPECT_EQ(ui->text, "bytes text");
    // The fixture does not restore the application paths, so the test does it here.
    Engine::Application::Reset();
}

TEST(ResourceRoots, NamesTheProjectRoots) {
    EXPECT_EQ(Core::ResourceRoots::Target, "Assets/GameRes");
    ASSERT_EQ(Core::ResourceRoots::Editor.size(), 3u);
    EXPECT_EQ(Core::ResourceRoots::Editor[2], "Assets/Resources");
}

}  // namespace
