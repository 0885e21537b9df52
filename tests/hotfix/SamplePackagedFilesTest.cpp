// End to end on the sample packaged files folder that the build lays out: metadata, module list,
// the sample module and its entry.

#include "platform/hotrt/AotMetadata.h"
#include "tests/hotfix/HotfixTestSupport.h"

namespace {

using namespace HotfixTests;
using Engine::LogLevel;

#ifdef SAMPLE_PACKAGED_FILES
TEST_F(HotfixFixture, TheSamplePackagedFilesBootTheSampleEntry) {
    Engine::Application::SetStreamingAssetsPath(SAMPLE_PACKAGED_FILES);
    std::vector<std::pair<std::string, float>> progress;
    RunToEnd(HotfixLauncher::LoadAll([&](const std::string& text, float fraction) { progress.emplace_back(text, fraction); }));

    EXPECT_EQ(progress, (std::vector<std::pair<std::string, float>>{
                            {"初始化中... ", 0.5f}, {"初始化中... ", 1.0f}, {"正在初始化... ", 1.0f}}));
    // The build writes "<module>.bytes", found by the second candidate.
    EXPECT_EQ(Lines(LogLevel::Info, "AOT 补充元数据已加载"),
              (std::vector<std::string>{"[HotfixLauncher] AOT 补充元数据已加载: Game.Framework.dll.bytes",
                                        "[HotfixLauncher] AOT 补充元数据已加载: Game.Platform.dll.bytes"}));
    EXPECT_TRUE(HotRuntime::AotMetadata::IsLoaded("Game.Framework.dll"));
    EXPECT_EQ(Lines(LogLevel::Info, "热更程序集已加载: Game.Hotfix.so").size(), 1u);
    EXPECT_TRUE(Lines(LogLevel::Error).empty());
    EXPECT_TRUE(Lines(LogLevel::Warning).empty());

    auto entry = HotfixLauncher::CreateEntry();
    ASSERT_TRUE(entry);
    entry->Initialize();
    EXPECT_TRUE(log->Has(LogLevel::Info, "[HotfixEntry] Initialize 1"));
}
#endif

}  // namespace
