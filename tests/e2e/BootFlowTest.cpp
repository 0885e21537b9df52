// The boot sequence end to end: the up-to-date path to the login scene and retirement, stages
// that fail without stopping the boot, and a second boot in the same process.

#include <gtest/gtest.h>

#include <algorithm>

#include "boot/GameEntry.h"
#include "platform/engine/Application.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/SceneManager.h"
#include "tests/e2e/BootExpectations.h"
#include "tests/e2e/BootFixture.h"
#include "platform/engine/Time.h"
#include "sdk/SdkBridge.h"
#include "update/ShaderPreload.h"

namespace E2E {
namespace {

using namespace Game::AOT;

TEST_F(BootTest, UpToDateBootReachesTheLoginSceneAndRetires) {
    UpToDate(E2E_ENTRY_V1_PATH);
    ASSERT_TRUE(BootToRetirement()) << ::testing::PrintToString(shown);

    // Every stage text the screen showed at a frame end, bar value included (the first sample
    // is the screen before the first frame). Texts replaced within one frame are seen by the
    // log lines of their stage instead: the launch file and the hot-update files are read in the
    // step they are asked for, and the hot-update stage ends in the frame the resource stage
    // settles.
    EXPECT_EQ(std::vector<Shown>(shown.begin() + 1, shown.end()),
              (std::vector<Shown>{{"正在初始化运行环境...", 0}, {"正在检查资源更新...", 0}, {"正在进入游戏...", 0.9f}}));
    EXPECT_EQ(StagesAt(configStage->Lines(), {"[ResourceServerConfig] 包内配置已加载。"}), (Strings{"正在读取启动配置..."}));
    EXPECT_EQ(StagesAt(hotfixStage->Lines(), {"[HotfixLauncher] AOT 补充元数据已加载: Game.Framework.dll.bytes",
                                              "[HotfixLauncher] AOT 补充元数据已加载: Game.Platform.dll.bytes",
                                              "[HotfixLauncher] 热更程序集已加载: Game.Hotfix.so"}),
              (Strings{"正在初始化...", "初始化中... ", "初始化中... "}));
    EXPECT_EQ(shaderStage->Lines(),
              (Strings{"[ShaderPreload] 资源包里没有 Assets/GameRes/shaders/ShaderPreload.asset（旧包或尚未构建）。跳过预加载，shader "
                       "将按需编译。 @ 正在预加载着色器..."}));
    EXPECT_EQ(EntryLines(), (Strings{"[E2EEntry] created 1 stage=正在初始化... ",
                                     "[E2EEntry] Initialize#1 1 stage=正在初始化运行环境...",
                                     "[E2EEntry] RunStartupRoutine 1 stage=正在检查资源更新...",
                                     "[E2EEntry] RunStartupRoutine done 1 stage=正在检查资源更新...",
                                     "[E2EEntry] AfterSceneLoad 1 stage=正在进入游戏..."}));
    EXPECT_TRUE(log->Has(Engine::LogLevel::Info, "[GameEntry] 热更程序集字节来源已切到资源包（取不到将回落包内 baseline）。"));
    EXPECT_TRUE(ProviderIsPackage());
    EXPECT_TRUE(SDKModule::SdkBridge::IsInited());
    EXPECT_TRUE(ShaderPreload::IsWarmed());
    EXPECT_EQ(Engine::SceneManager::ActiveScene().name, "LoginScene");
    EXPECT_FALSE(Engine::Application::IsQuitRequested());
    EXPECT_TRUE(dialogs.empty());
    EXPECT_EQ(Count(kResourceFailurePrefix), 0u);
    EXPECT_TRUE(Errors().empty()) << ::testing::PrintToString(Errors());
    EXPECT_EQ(UnexpectedOnHappyPath(), Strings{});

    // AfterSceneLoad (in the scene load of frame N) reports the login UI ready: the screen is
    // hidden at the end of frame N and the component destroyed at the end of frame N + 1.
    auto called = std::find_if(frames.begin(), frames.end(), [](auto& f) { return f.afterSceneLoadCalls == 1; });
    ASSERT_NE(called, frames.end());
    ASSERT_LT(std::next(called), frames.end());
    EXPECT_TRUE(called->bootPresent);
    EXPECT_FALSE(called->bootScreenShown);
    EXPECT_FALSE(std::next(called)->bootPresent);
    EXPECT_EQ(frames.back().afterSceneLoadCalls, 1u);
    // The boot screen stayed up until then.
    EXPECT_TRUE(std::all_of(frames.begin(), called, [](auto& f) { return f.bootPresent && f.bootScreenShown; }));
}

// Every wake resets the stages, so a second boot component (a host that starts over) runs the
// whole sequence again instead of finding the first boot's settled state.
TEST_F(BootTest, SecondBootInTheSameProcessRunsEveryStageAgain) {
    UpToDate(E2E_ENTRY_V1_PATH);
    ASSERT_TRUE(BootToRetirement());
    const size_t firstDialogs = dialogs.size();
    shown.clear();
    // The next boot starts from the first scene, with the first boot's hosts still alive.
    ASSERT_TRUE(BootToRetirement()) << ::testing::PrintToString(shown);

    EXPECT_EQ(dialogs.size(), firstDialogs);
    for (const char* line : {"[GameEntry] 资源模式：资源包（真机恒走 Kestrel，离线包或 CDN）。",
                             "[ResourceServerConfig] 包内配置已加载。", "[VestraSdk] onInitFinished success=True",
                             "[ResourceSystem] ready.", "[GameEntry] 热更程序集字节来源已切到资源包",
                             "[ShaderPreload] 资源包里没有", "[E2EEntry] Initialize#1 1", "[E2EEntry] AfterSceneLoad 1"}) {
        EXPECT_EQ(Count(line), 2u) << line;
    }
    // The second boot showed its stages from the first again.
    const auto configLines = configStage->Lines();
    EXPECT_EQ(std::count_if(configLines.begin(), configLines.end(),
                            [](const std::string& l) { return l.starts_with("[ResourceServerConfig] 包内配置已加载。") && l.ends_with(" @ 正在读取启动配置..."); }),
              2);
    EXPECT_EQ(std::vector<Shown>(shown.begin() + 1, shown.end()).front(), (Shown{"正在初始化运行环境...", 0}));
    EXPECT_EQ(shown.back(), (Shown{"正在进入游戏...", 0.9f}));
    EXPECT_TRUE(Errors().empty()) << ::testing::PrintToString(Errors());
    EXPECT_EQ(UnexpectedOnHappyPath(), Strings{});
}

// Stages whose failure shows only their stage text: the boot goes on to the login scene.
TEST_F(BootTest, LaunchFileOrSdkFailureDoesNotStopTheBoot) {
    struct Case {
        const char* label;
        bool launchFile;
        const char* sdkInit;
        const char* expectedLine;
    };
    for (const Case& c : {Case{"no launch file: offline from the built-in package", false, "success",
                               "[KestrelLauncher] offline play mode (no remote url configured)."},
                          Case{"SDK initialisation fails", true, "fail", "[VestraSdk] onInitFinished success=False"},
                          Case{"SDK never answers: 30 s limit", true, "never", "[VestraSdk] 协议/初始化超时（30s）"}}) {
        SCOPED_TRACE(c.label);
        TearDown();
        SetUp();
        UpToDate(E2E_ENTRY_V1_PATH);
        if (!c.launchFile) fs::remove(Streaming() / "GameConfig" / "ResourceServerConfig.json");
        SetFakeSdk("init", c.sdkInit);
        // The SDK's limit is on the engine's clock: a manual one passes 30 s in a few frames
        // (network time-outs run on the network thread's own clock).
        Engine::Time::UseManualClock();
        int sdkFrames = 0;
        afterFrame = [&](int64_t) {
            if (!shown.empty() && shown.back().stage == "正在初始化运行环境..." && Count("[GameEntry] 热更") == 0) {
                ++sdkFrames;
                Engine::Time::Advance(1.0);
            }
        };
        ASSERT_TRUE(BootToRetirement()) << ::testing::PrintToString(shown);
        EXPECT_EQ(Count(c.expectedLine), 1u);
        EXPECT_TRUE(dialogs.empty());
        EXPECT_EQ(Count("[E2EEntry] AfterSceneLoad 1"), 1u);
        EXPECT_EQ(Engine::SceneManager::ActiveScene().name, "LoginScene");
        if (std::string(c.sdkInit) == "never") {
            EXPECT_GE(sdkFrames, 30);
        }
        afterFrame = nullptr;
    }
}

}  // namespace
}  // namespace E2E
