// The resource stage inside the boot: up to four attempts with a retry dialog after each of the
// first three failures, the update flow's failure with a ready package, and no dialog UI.

#include <gtest/gtest.h>

#include "boot/GameEntry.h"
#include "platform/engine/Application.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/SceneManager.h"
#include "tests/e2e/BootExpectations.h"
#include "tests/e2e/BootFixture.h"
#include "update/ResourceSystemBootstrapper.h"
#include "update/ResourceUpdateFlow.h"

namespace E2E {
namespace {

using namespace Game::AOT;

TEST_F(BootTest, ResourceStageThatAlwaysFailsAsksThreeTimesThenQuits) {
    // CDN down: every request is answered with HTTP 500.
    UpToDate(E2E_ENTRY_V1_PATH, Failing(1));
    Boot();
    ASSERT_TRUE(Drive([] { return Engine::Application::IsQuitRequested(); }));

    ASSERT_EQ(dialogs.size(), 3u);
    for (size_t i = 0; i < dialogs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(dialogs[i].title, "资源更新失败");
        EXPECT_EQ(dialogs[i].content, "资源更新失败，请检查网络连接后重试。\n\n\n\n（重试 " + std::to_string(i + 1) + "/3）");
        EXPECT_EQ(dialogs[i].confirm, "重试");
        EXPECT_FALSE(dialogs[i].cancelShown);
    }
    const auto failures = ResourceFailureLines(Errors());
    ASSERT_EQ(failures.size(), 4u);
    for (size_t i = 0; i < failures.size(); ++i)
        EXPECT_TRUE(failures[i].starts_with(kResourceFailurePrefix + std::to_string(i + 1) + " 次尝试）：")) << failures[i];
    // Each line carries the stage's own reason.
    EXPECT_GT(failures[0].size(), std::string(kResourceFailurePrefix).size() + 20);
    EXPECT_EQ(Errors().back(), "[GameEntry] 已重试 3 次仍未成功，退出游戏。");
    // Four start-ups, so three restarts, each shown on the screen.
    EXPECT_EQ(Count("[ResourceSystem] 资源系统启动失败"), 4u);
    // (The launch file is read in the step it is asked for: its stage is replaced within that
    // frame.)
    EXPECT_EQ(BootStages(shown), (std::vector<Shown>{{"正在初始化运行环境...", 0},
                                                     {"正在检查资源更新...", 0},
                                                     {"正在重试资源更新（1/3）...", 0},
                                                     {"正在重试资源更新（2/3）...", 0},
                                                     {"正在重试资源更新（3/3）...", 0}}));
    // Nothing past the resource stage ran.
    EXPECT_FALSE(HotfixLauncher::DllBytesProvider);
    EXPECT_EQ(Count("[HotfixLauncher]"), 0u);
    EXPECT_TRUE(EntryLines().empty());
}

TEST_F(BootTest, ResourceStageThatFailsOnceRetriesAndGoesOn) {
    // Only the first version request fails.
    UpToDate(E2E_ENTRY_V1_PATH, Failing(1, 1, "GameRes.record.json"));
    ASSERT_TRUE(BootToRetirement()) << ::testing::PrintToString(shown);

    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].content, "资源更新失败，请检查网络连接后重试。\n\n\n\n（重试 1/3）");
    EXPECT_EQ(ResourceFailureLines(Errors()).size(), 1u);
    const auto stages = BootStages(shown);
    ASSERT_GE(stages.size(), 3u);
    EXPECT_EQ(stages[1], (Shown{"正在检查资源更新...", 0}));
    EXPECT_EQ(stages[2], (Shown{"正在重试资源更新（1/3）...", 0}));
    EXPECT_EQ(stages.back(), (Shown{"正在进入游戏...", 0.9f}));
    EXPECT_TRUE(ProviderIsPackage());
    EXPECT_EQ(EntryLines().size(), 5u);
    EXPECT_FALSE(Engine::Application::IsQuitRequested());
}

TEST_F(BootTest, UpdateFlowFailureWithAReadyPackageIsAResourceFailureWithTheFlowsReason) {
    LayOutPackagedFiles(E2E_ENTRY_V1_PATH);
    BuildVersion("v1", {{"config/welcome.txt", "hello"}});
    InstallBuiltin();
    BuildVersion("v2", {{"config/welcome.txt", "hello"}, {"art/map.bin", std::string(4096, 'm')}});
    // The new file cannot be downloaded until the first failure dialog.
    StartCdn(Failing(1, -1, ".bin"));
    WriteLaunchFile();
    std::string reasonAtDialog;
    bool readyAtDialog = false;
    answer = [&](const ShownDialog& dialog) {
        if (dialog.title == "资源更新失败") {
            reasonAtDialog = ResourceUpdateFlow::FailureReason();
            readyAtDialog = ResourceSystemBootstrapper::IsReady() && ResourceUpdateFlow::HasFatalFailure();
            server->SetFaults({});
        }
        return true;
    };
    ASSERT_TRUE(BootToRetirement()) << ::testing::PrintToString(shown);

    EXPECT_TRUE(readyAtDialog);
    ASSERT_FALSE(reasonAtDialog.empty());
    EXPECT_EQ(ResourceFailureLines(Errors()),
              (Strings{std::string(kResourceFailurePrefix) + "1 次尝试）：" + reasonAtDialog}));
    // The download question of each attempt, then the one failure dialog between them.
    Strings titles;
    for (auto& d : dialogs) titles.push_back(d.title);
    EXPECT_EQ(titles, (Strings{"资源更新", "资源更新失败", "资源更新"}));
    EXPECT_EQ(Engine::SceneManager::ActiveScene().name, "LoginScene");
}

// A resource system that settles without a ready package and without a reason of its own (here
// the package was torn down by other code while the download question was open) is a failed
// attempt with the boot's own reason.
TEST_F(BootTest, ResourceStageFailedWithoutAReasonUsesTheBootsOwn) {
    LayOutPackagedFiles(E2E_ENTRY_V1_PATH);
    BuildVersion("v1", {{"config/welcome.txt", "hello"}});
    InstallBuiltin();
    BuildVersion("v2", {{"config/welcome.txt", "hello"}, {"art/map.bin", std::string(4096, 'm')}});
    StartCdn();
    WriteLaunchFile();
    bool tornDown = false;
    answer = [&](const ShownDialog& dialog) {
        if (dialog.title == "资源更新" && !tornDown) {
            tornDown = true;
            KestrelLauncher::ResetForTests();
        }
        return true;
    };
    ASSERT_TRUE(BootToRetirement()) << ::testing::PrintToString(shown);

    ASSERT_TRUE(tornDown);
    EXPECT_EQ(ResourceFailureLines(Errors()), (Strings{std::string(kResourceFailurePrefix) + "1 次尝试）：资源系统初始化失败。"}));
    Strings titles;
    for (auto& d : dialogs) titles.push_back(d.title);
    EXPECT_EQ(titles, (Strings{"资源更新", "资源更新失败", "资源更新"}));
    EXPECT_EQ(Engine::SceneManager::ActiveScene().name, "LoginScene");
}

// Without a dialog user interface no retry can be confirmed: the boot quits at the first failure
// that asks for one.
TEST_F(BootTest, WithoutDialogUiTheFirstRetryQuestionQuits) {
    struct Case {
        const char* label;
        bool cdnDown;
        const char* module;
    };
    for (const Case& c : {Case{"resource stage fails", true, E2E_ENTRY_V1_PATH},
                          Case{"entry type missing", false, E2E_NO_ENTRY_PATH}}) {
        SCOPED_TRACE(c.label);
        TearDown();
        SetUp();
        UpToDate(c.module, Failing(c.cdnDown ? 1.0 : 0.0));
        Boot();
        GameEntry::Instance()->dialogRoot = {};  // before the first frame: the scene has none
        ASSERT_TRUE(Drive([] { return Engine::Application::IsQuitRequested(); }));
        EXPECT_TRUE(dialogs.empty());
        EXPECT_EQ(Count("[GameEntry] 弹窗 UI 引用未配置，跳过弹窗："), 1u);
        if (c.cdnDown) {
            EXPECT_EQ(ResourceFailureLines(Errors()).size(), 1u);
            EXPECT_EQ(Errors().back(), "[GameEntry] 未取得重试确认（弹窗 UI 不可用？），退出游戏。");
            EXPECT_EQ(Count("[ResourceSystem] 资源系统启动失败"), 1u);
        } else {
            EXPECT_EQ(Count("[HotfixLauncher] 热更程序集已加载: Game.Hotfix.so"), 1u);
            EXPECT_EQ(Count("[GameEntry] 未取得重试确认"), 0u);
        }
        EXPECT_TRUE(EntryLines().empty());
    }
}

}  // namespace
}  // namespace E2E
