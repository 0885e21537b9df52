// The hot-update entry inside the boot: a missing entry type, errors of its constructor,
// Initialize and start-up routine with their retry dialogs, and the login scene hand-off.

#include <gtest/gtest.h>

#include <algorithm>

#include "boot/GameEntry.h"
#include "platform/engine/Application.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/SceneManager.h"
#include "tests/e2e/BootExpectations.h"
#include "tests/e2e/BootFixture.h"
#include "update/ShaderPreload.h"

namespace E2E {
namespace {

using namespace Game::AOT;

// No entry object: its type is missing, or its constructor throws. Either asks "启动失败" with
// retry and quit; the constructor's error is logged with its full text and its message shown.
struct NoEntryCase {
    const char* label;
    const char* module;
    const char* content;
    const char* failureLine;  // logged once, as an error
};
const NoEntryCase kNoEntryCases[] = {
    {"entry type missing", E2E_NO_ENTRY_PATH, "初始化失败，游戏无法启动。\n请检查网络连接后重试。",
     "[HotfixLauncher] 找不到热更入口"},
    {"constructor throws", E2E_ENTRY_CONSTRUCTOR_THROWS_PATH, "入口构造失败：本地存档目录不可写",
     "[GameEntry] 热更入口创建失败: InvalidOperationError: 入口构造失败：本地存档目录不可写"},
};

TEST_F(BootTest, NoEntryObjectAsksAndRetryReloadsTheModules) {
    for (const NoEntryCase& c : kNoEntryCases) {
        SCOPED_TRACE(c.label);
        TearDown();
        SetUp();
        const size_t earlierHotfixLines = hotfixStage->Lines().size();  // the sink outlives a case
        UpToDate(c.module);
        // The user fixes nothing, but the packaged module is replaced before the retry: only a
        // reload can find the entry.
        answer = [&](const ShownDialog& dialog) {
            if (dialog.title == "启动失败") UseModule(E2E_ENTRY_V1_PATH);
            return true;
        };
        ASSERT_TRUE(BootToRetirement()) << ::testing::PrintToString(shown);

        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_EQ(dialogs[0].title, "启动失败");
        EXPECT_EQ(dialogs[0].content, c.content);
        EXPECT_EQ(dialogs[0].confirm, "重试");
        EXPECT_EQ(dialogs[0].cancel, "退出");
        EXPECT_TRUE(dialogs[0].cancelShown);
        EXPECT_EQ(Count("[HotfixLauncher] 热更程序集已加载: Game.Hotfix.so"), 2u);
        const auto failures = Errors(c.failureLine);
        ASSERT_EQ(failures.size(), 1u) << ::testing::PrintToString(Errors());
        if (failures[0].starts_with("[GameEntry]")) {
            EXPECT_NE(failures[0].find("RecordingEntry.cpp"), std::string::npos) << "the full text names the place";
        }
        EXPECT_EQ(Count("[E2EEntry] created"), 1u);
        EXPECT_EQ(Count("[E2EEntry] AfterSceneLoad"), 1u);
        // The retry showed the hot-update stage again (its files are read in the step they are
        // asked for, so the stage is seen at the lines of its first file).
        const auto lines = hotfixStage->Lines();
        EXPECT_EQ(std::count_if(lines.begin() + static_cast<std::ptrdiff_t>(earlierHotfixLines), lines.end(),
                                [](const std::string& l) {
                                    return l.starts_with("[HotfixLauncher] AOT 补充元数据已加载: Game.Framework.dll.bytes") &&
                                           l.ends_with(" @ 正在初始化...");
                                }),
                  2);
    }
}

TEST_F(BootTest, NoEntryObjectAndQuitEndsTheBoot) {
    for (const NoEntryCase& c : kNoEntryCases) {
        SCOPED_TRACE(c.label);
        TearDown();
        SetUp();
        UpToDate(c.module);
        answer = [](const ShownDialog&) { return false; };
        Boot();
        ASSERT_TRUE(Drive([] { return Engine::Application::IsQuitRequested(); }));
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_EQ(dialogs[0].title, "启动失败");
        EXPECT_EQ(Errors(c.failureLine).size(), 1u);
        EXPECT_EQ(Count("[HotfixLauncher] 热更程序集已加载: Game.Hotfix.so"), 1u);
        EXPECT_TRUE(EntryLines().empty());
        for (int frame = 0; frame < 3; ++frame) Engine::FrameLoop::Step();  // Step(n) stops at a quit
        EXPECT_EQ(dialogs.size(), 1u) << "no second question after the quit";
        EXPECT_NE(Engine::SceneManager::ActiveScene().name, "LoginScene");
    }
}

TEST_F(BootTest, InitializeFailingTwiceAsksTwiceWithTheSameEntry) {
    UpToDate(E2E_ENTRY_INIT_FAILS_PATH);
    ASSERT_TRUE(BootToRetirement()) << ::testing::PrintToString(shown);

    ASSERT_EQ(dialogs.size(), 2u);
    for (size_t i = 0; i < dialogs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(dialogs[i].title, "初始化失败");
        // The message alone, without the error's type and place.
        EXPECT_EQ(dialogs[i].content, "配置表未就绪（第 " + std::to_string(i + 1) + " 次）");
        EXPECT_EQ(dialogs[i].confirm, "重试");
        EXPECT_EQ(dialogs[i].cancel, "退出");
    }
    const auto failures = Errors("[GameEntry] 热更初始化失败: ");
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_NE(failures[0].find("InvalidOperationError"), std::string::npos) << failures[0];
    EXPECT_NE(failures[0].find("配置表未就绪（第 1 次）"), std::string::npos);
    EXPECT_EQ(EntryLines(), (Strings{"[E2EEntry] created init-fails stage=正在初始化... ",
                                     "[E2EEntry] Initialize#1 init-fails stage=正在初始化运行环境...",
                                     "[E2EEntry] Initialize#2 init-fails stage=正在初始化运行环境...",
                                     "[E2EEntry] Initialize#3 init-fails stage=正在初始化运行环境...",
                                     "[E2EEntry] RunStartupRoutine init-fails stage=正在检查资源更新...",
                                     "[E2EEntry] RunStartupRoutine done init-fails stage=正在检查资源更新...",
                                     "[E2EEntry] AfterSceneLoad init-fails stage=正在进入游戏..."}));
    EXPECT_EQ(Count("[HotfixLauncher] 热更程序集已加载"), 1u);
}

TEST_F(BootTest, InitializeFailureAndQuitEndsTheBoot) {
    UpToDate(E2E_ENTRY_INIT_FAILS_PATH);
    answer = [](const ShownDialog&) { return false; };
    Boot();
    ASSERT_TRUE(Drive([] { return Engine::Application::IsQuitRequested(); }));
    EXPECT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(Count("[E2EEntry] Initialize#"), 1u);
    EXPECT_EQ(Count("[E2EEntry] RunStartupRoutine"), 0u);
}

TEST_F(BootTest, OtherSceneLoadingFirstLeavesTheHandOffSubscribed) {
    UpToDate(E2E_ENTRY_V1_PATH);
    Engine::SceneManager::RegisterScene("OtherScene", [] {});
    bool otherLoaded = false;
    size_t callsAfterOther = 99;
    afterFrame = [&](int64_t) {
        // The boot has requested "LoginScene" in this frame; another scene loads before it.
        if (!otherLoaded && log->Count("[E2EEntry] RunStartupRoutine done") == 1) {
            otherLoaded = true;
            Engine::SceneManager::LoadSceneNow("OtherScene", Engine::LoadSceneMode::Additive);
            callsAfterOther = log->Count("[E2EEntry] AfterSceneLoad");
        }
    };
    ASSERT_TRUE(BootToRetirement());
    ASSERT_TRUE(otherLoaded);
    EXPECT_EQ(callsAfterOther, 0u);
    EXPECT_EQ(Count("[E2EEntry] AfterSceneLoad"), 1u);
    // The hand-off ran once: a later "LoginScene" load calls nothing more.
    Engine::SceneManager::LoadSceneNow("LoginScene", Engine::LoadSceneMode::Additive);
    EXPECT_EQ(Count("[E2EEntry] AfterSceneLoad"), 1u);
    EXPECT_TRUE(Errors().empty()) << ::testing::PrintToString(Errors());
}

TEST_F(BootTest, SecondOnLoginUiReadyDoesNotRestartRetirement) {
    UpToDate(E2E_ENTRY_V1_PATH);
    Engine::Handle<GameEntry> boot;
    afterFrame = [&](int64_t) {
        if (!boot) boot = GameEntry::Instance();
        // The entry reported ready during this frame's scene load; report again.
        if (boot && Count("[E2EEntry] AfterSceneLoad") == 1 && frames.back().bootPresent) boot->OnLoginUiReady();
    };
    ASSERT_TRUE(BootToRetirement());
    auto called = std::find_if(frames.begin(), frames.end(), [](auto& f) { return f.afterSceneLoadCalls == 1; });
    ASSERT_NE(called, frames.end());
    ASSERT_LT(std::next(called), frames.end());
    EXPECT_FALSE(std::next(called)->bootPresent);
    EXPECT_TRUE(Errors().empty()) << ::testing::PrintToString(Errors());
}

TEST_F(BootTest, AfterSceneLoadErrorIsLoggedAndRetirementStillHappensWhenAsked) {
    UpToDate(E2E_ENTRY_AFTER_LOAD_THROWS_PATH);
    Boot();
    ASSERT_TRUE(Drive([this] { return Count("[E2EEntry] AfterSceneLoad") == 1; }));
    Engine::FrameLoop::Step(3);

    const auto errors = Errors("[GameEntry] 热更 AfterSceneLoad 失败: ");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("登录界面预制体缺失"), std::string::npos) << errors[0];
    EXPECT_EQ(Engine::SceneManager::ActiveScene().name, "LoginScene");
    auto boot = GameEntry::Instance();
    ASSERT_TRUE(boot);
    EXPECT_TRUE(boot->uiRoot->ActiveInHierarchy());

    boot->OnLoginUiReady();
    Engine::FrameLoop::Step();
    EXPECT_TRUE(boot);
    EXPECT_FALSE(boot->uiRoot->ActiveSelf());
    Engine::FrameLoop::Step();
    EXPECT_FALSE(boot);
    EXPECT_FALSE(GameEntry::Instance());
}

// An error of the start-up routine (here after its first frame) is logged with its full text
// and asked about; a retry runs the routine again on the same entry, which was initialised once.
TEST_F(BootTest, RunStartupRoutineErrorAsksAndRetryRunsItAgain) {
    UpToDate(E2E_ENTRY_STARTUP_THROWS_PATH);
    ASSERT_TRUE(BootToRetirement()) << ::testing::PrintToString(shown);

    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].title, "启动失败");
    EXPECT_EQ(dialogs[0].content, "登录服列表拉取失败（第 1 次）");
    EXPECT_EQ(dialogs[0].confirm, "重试");
    EXPECT_EQ(dialogs[0].cancel, "退出");
    EXPECT_TRUE(dialogs[0].cancelShown);
    const auto failures = Errors("[GameEntry] 热更启动流程失败: ");
    ASSERT_EQ(failures.size(), 1u) << ::testing::PrintToString(Errors());
    EXPECT_NE(failures[0].find("InvalidOperationError: 登录服列表拉取失败（第 1 次）"), std::string::npos) << failures[0];
    EXPECT_EQ(Errors("登录服列表拉取失败").size(), 1u) << "logged once, by the boot";
    EXPECT_EQ(EntryLines(), (Strings{"[E2EEntry] created startup-throws stage=正在初始化... ",
                                     "[E2EEntry] Initialize#1 startup-throws stage=正在初始化运行环境...",
                                     "[E2EEntry] RunStartupRoutine startup-throws stage=正在检查资源更新...",
                                     "[E2EEntry] RunStartupRoutine startup-throws stage=正在检查资源更新...",
                                     "[E2EEntry] RunStartupRoutine done startup-throws stage=正在检查资源更新...",
                                     "[E2EEntry] AfterSceneLoad startup-throws stage=正在进入游戏..."}));
    EXPECT_TRUE(ShaderPreload::IsWarmed());
    EXPECT_EQ(Engine::SceneManager::ActiveScene().name, "LoginScene");
    EXPECT_FALSE(Engine::Application::IsQuitRequested());
}

TEST_F(BootTest, RunStartupRoutineErrorAndQuitEndsTheBoot) {
    UpToDate(E2E_ENTRY_STARTUP_THROWS_PATH);
    answer = [](const ShownDialog&) { return false; };
    Boot();
    ASSERT_TRUE(Drive([] { return Engine::Application::IsQuitRequested(); }));
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].title, "启动失败");
    EXPECT_EQ(Errors("[GameEntry] 热更启动流程失败: ").size(), 1u);
    for (int frame = 0; frame < 3; ++frame) Engine::FrameLoop::Step();  // Step(n) stops at a quit
    EXPECT_EQ(Count("[E2EEntry] RunStartupRoutine startup-throws"), 1u);
    EXPECT_EQ(Count("[E2EEntry] RunStartupRoutine done"), 0u);
    EXPECT_FALSE(ShaderPreload::IsWarmed());
    EXPECT_NE(Engine::SceneManager::ActiveScene().name, "LoginScene");
}

}  // namespace
}  // namespace E2E
