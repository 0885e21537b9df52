/*
 * Drives the boot component's screen through its public calls and checks what the player sees:
 * progress bar, dialogs, download and version questions, store link and quit. Most tests start
 * with BootScreen::Build(), which deactivates the component's object after it woke, so the boot
 * sequence does not change the screen meanwhile. An answer travels from a button click through the
 * listener wired in Build() to OnDialogConfirm() or OnDialogCancel(), and from there to the
 * pending callback. ResourceServerConfig is shared static state that waking resets, so a test that
 * needs its own record sets it after Build().
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boot/GameEntry.h"
#include "platform/engine/Application.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/SceneManager.h"
#include "tests/boot/BootScreenFixture.h"
#include "update/ResourceServerConfig.h"
#include "update/ShaderPreload.h"

namespace {

using BootTest::BootScreen;
using BootTest::ScreenParts;
using Engine::LogLevel;
using Game::AOT::GameEntry;

class GameEntryScreenTest : public BootTest::BootTestBase {};

TEST_F(GameEntryScreenTest, WakeResetsStateRegistersAndHidesTheDialog) {
    // Dirties two pieces of static state before the component wakes, a minimum version and a used
    // warm-up attempt. Without this the checks after Build() would pass even if waking reset
    // nothing.
    Game::AOT::ResourceServerConfigData stale;
    stale.minAppVersion = "9.9";
    Game::AOT::ResourceServerConfig::ResetForTests(stale);
    Engine::StartRoutine(Game::AOT::ShaderPreload::WarmUpRoutine());  // nothing ready: one attempt used
    ASSERT_TRUE(Game::AOT::ShaderPreload::IsWarmed());

    auto screen = BootScreen::Build();
    EXPECT_FALSE(Game::AOT::ShaderPreload::IsWarmed());
    EXPECT_TRUE(log->Has(LogLevel::Info, "[GameEntry] 资源模式：资源包（真机恒走 Kestrel，离线包或 CDN）。"));
    EXPECT_EQ(Game::AOT::ResourceServerConfig::Current()->minAppVersion, "");
    EXPECT_EQ(GameEntry::Instance().Get(), screen.entry.Get());
    // The component's own field is true while the static answer is false, so the field alone does
    // not switch the mode here.
    EXPECT_FALSE(GameEntry::EditorResourceMode());
    EXPECT_FALSE(GameEntry::DefaultEditorResourceMode());
    EXPECT_TRUE(screen.entry->editorResourceMode);
    EXPECT_TRUE(screen.root->SurvivesSceneLoad());
    EXPECT_FALSE(screen.dialogRoot->ActiveSelf());
    EXPECT_FALSE(screen.entry->IsDialogVisible());
    // This is part of the error that the next test expects. Its absence shows that the references
    // were already set when the component woke.
    EXPECT_FALSE(log->Contains("启动 UI 引用未配置"));

    // The boot component survives a single-mode scene load.
    Engine::SceneManager::RegisterScene("Other", [] {});
    Engine::SceneManager::LoadScene("Other");
    Engine::FrameLoop::Step();
    EXPECT_TRUE(GameEntry::Instance());
}

TEST_F(GameEntryScreenTest, MissingProgressReferencesAreReportedAtWake) {
    // Leaves out uiRoot, the fill and the text together, while the dialog parts are still built.
    auto screen = BootScreen::Build({.progress = false});
    EXPECT_TRUE(log->Has(LogLevel::Error, "[GameEntry] 启动 UI 引用未配置，场景里应有 GameEntry/SplashScreenUI，进度条不会更新。"));
    screen.entry->SetProgress(0.5f, "x");  // nothing to update, no error
}

TEST_F(GameEntryScreenTest, LaterBootComponentReplacesInstanceAndDestroyedReadsAbsent) {
    auto first = BootScreen::Build();
    auto second = BootScreen::Build();
    EXPECT_EQ(GameEntry::Instance().Get(), second.entry.Get());
    EXPECT_TRUE(first.entry) << "the first boot component is not destroyed";
    // Instance() does not fall back to the first component, although that one is still alive. No
    // frame is stepped in between, so it must read absent right after Destroy().
    Engine::GameObject::Destroy(*second.root);
    EXPECT_FALSE(GameEntry::Instance());
}

TEST_F(GameEntryScreenTest, SetProgressClampsTheBar) {
    auto screen = BootScreen::Build();
    // Values outside 0 to 1 are cut to the nearest end: -0.5 gives 0 and 1.7 gives 1. From the
    // second row on, each fill differs from the one before, so a call that left the bar alone
    // would fail.
    const struct {
        float progress;
        float fill;
    } cases[] = {{-0.5f, 0.0f}, {1.7f, 1.0f}, {0.9f, 0.9f}, {0.0f, 0.0f}, {1.0f, 1.0f}};
    for (const auto& c : cases) {
        screen.entry->SetProgress(c.progress, "正在检查资源更新...");
        EXPECT_FLOAT_EQ(screen.fill->FillAmount(), c.fill) << c.progress;
        EXPECT_EQ(screen.progressText->Text(), "正在检查资源更新...");
    }
    // An empty text clears the label and does not keep the previous message.
    screen.entry->SetProgress(0.2f, "");
    EXPECT_EQ(screen.progressText->Text(), "");
}

TEST_F(GameEntryScreenTest, DialogTextsAndButtons) {
    auto screen = BootScreen::Build();
    // An empty confirm label falls back to the default word, while an empty cancel label hides the
    // cancel button.
    screen.entry->ShowDialog("标题", "内容", "", "", nullptr);
    EXPECT_TRUE(screen.entry->IsDialogVisible());
    EXPECT_EQ(screen.title->Text(), "标题");
    EXPECT_EQ(screen.content->Text(), "内容");
    EXPECT_EQ(screen.confirmLabel->Text(), "确定");
    EXPECT_FALSE(screen.CancelShown());

    screen.entry->ShowDialog("t", "c", "好", "不要", nullptr);
    EXPECT_EQ(screen.confirmLabel->Text(), "好");
    EXPECT_EQ(screen.cancelLabel->Text(), "不要");
    EXPECT_TRUE(screen.CancelShown()) << "the cancel button comes back for a dialog that has one";

    screen.entry->HideDialog();
    EXPECT_FALSE(screen.entry->IsDialogVisible());
    screen.entry->HideDialog();  // nothing pending: only hides
    EXPECT_FALSE(screen.entry->IsDialogVisible());
}

TEST_F(GameEntryScreenTest, OnlyTheLatestDecisionIsDeliveredOnce) {
    auto screen = BootScreen::Build();
    std::vector<std::string> calls;
    // This callback must not run at all: the second ShowDialog() replaces it before anyone
    // answers.
    screen.entry->ShowDialog("a", "", "", "否", [&](bool v) { calls.push_back(std::string("first ") + (v ? "true" : "false")); });
    screen.entry->ShowDialog("b", "", "", "否", [&](bool v) { calls.push_back(std::string("second ") + (v ? "true" : "false")); });
    EXPECT_TRUE(screen.confirm->Click());
    EXPECT_EQ(calls, std::vector<std::string>{"second true"});
    EXPECT_FALSE(screen.confirm->Click()) << "a hidden dialog's button cannot be clicked";
    // Calls the handler directly, since the hidden button no longer passes clicks on. The decision
    // was already delivered, so the count stays at 1.
    screen.entry->OnDialogConfirm();
    EXPECT_EQ(calls.size(), 1u);

    screen.entry->ShowDialog("c", "", "", "否", [&](bool v) { calls.push_back(std::string("third ") + (v ? "true" : "false")); });
    EXPECT_TRUE(screen.cancel->Click());
    screen.entry->ShowDialog("d", "", "", "", [&](bool v) { calls.push_back(std::string("fourth ") + (v ? "true" : "false")); });
    // Hiding a dialog that still waits for an answer delivers false, so its caller is not left
    // waiting. That is the "fourth false" below.
    screen.entry->HideDialog();
    EXPECT_EQ(calls, (std::vector<std::string>{"second true", "third false", "fourth false"}));
}

TEST_F(GameEntryScreenTest, CallbackMayOpenTheNextDialogAndTheRoutineWaitsForIt) {
    auto screen = BootScreen::Build();
    bool secondVisibleAfterFirst = false;
    bool secondAnswer = false;
    auto entry = screen.entry;
    // The callback opens a second dialog while the first answer is being delivered. The first
    // dialog must therefore be closed and its callback released before the call, or that cleanup
    // would hide the new dialog or drop its callback.
    auto routine = Engine::StartRoutine(entry->ShowDialogRoutine("一", "", "", "", [&, entry](bool) {
        entry->ShowDialog("二", "", "", "", [&](bool v) { secondAnswer = v; });
        secondVisibleAfterFirst = entry->IsDialogVisible();
    }));
    EXPECT_TRUE(routine.IsRunning());
    // Two frames pass without an answer. The dialog then has to close through OnDialogConfirm(),
    // not through time.
    Engine::FrameLoop::Step(2);
    screen.entry->OnDialogConfirm();
    EXPECT_TRUE(screen.entry->IsDialogVisible());
    EXPECT_TRUE(secondVisibleAfterFirst);
    Engine::FrameLoop::Step(3);
    EXPECT_TRUE(routine.IsRunning()) << "the routine waits for the replacing dialog too";
    screen.entry->OnDialogConfirm();
    EXPECT_TRUE(secondAnswer);
    // The routine sees that no dialog is visible only when it next runs, so it needs one more
    // frame after the last answer.
    Engine::FrameLoop::Step();
    EXPECT_FALSE(routine.IsRunning());
}

TEST_F(GameEntryScreenTest, WithoutDialogUiEveryQuestionIsAnsweredFalseAtOnce) {
    auto screen = BootScreen::Build({.dialog = false});
    int calls = 0;
    // Starts as true so that the check below proves false was really delivered and is not just the
    // initial value.
    bool answer = true;
    auto routine = Engine::StartRoutine(screen.entry->ShowDialogRoutine("资源更新失败", "请重试", "重试", "", [&](bool v) {
        ++calls;
        answer = v;
    }));
    EXPECT_FALSE(routine.IsRunning()) << "ends in its first step";
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(answer);
    EXPECT_TRUE(log->Has(LogLevel::Error, "[GameEntry] 弹窗 UI 引用未配置，跳过弹窗：资源更新失败 / 请重试"));
    EXPECT_FALSE(screen.entry->IsDialogVisible());
    screen.entry->ShowDialog("t", "c", "", "", nullptr);  // no callback: only the log
    screen.entry->OnDialogConfirm();
}

TEST_F(GameEntryScreenTest, VisibilityIsTheDialogRootsOwnFlag) {
    auto screen = BootScreen::Build();
    screen.entry->ShowDialog("t", "c", "", "", nullptr);
    // Deactivates the parent only. The dialog is then not active in the scene, but its own flag is
    // still set, and that flag is what IsDialogVisible() reports.
    screen.ui->SetActive(false);
    EXPECT_TRUE(screen.entry->IsDialogVisible()) << "parents do not count";
}

TEST_F(GameEntryScreenTest, FormatBytesTable) {
    // The unit is chosen before rounding, so 1048575 stays in KB and reads 1024 KB. Whole KB round
    // half up: 1535 / 1024 is just under 1.5 and gives 1, 1536 gives 2, and 2560, exactly 2.5,
    // gives 3. MB keep one decimal: 1.05 MB is 1101004.8 bytes, so 1101004 gives 1.0 and 1101005
    // gives 1.1. Negative counts stay in bytes.
    const struct {
        int64_t bytes;
        const char* text;
    } cases[] = {
        {0, "0 B"},          {1023, "1023 B"},    {1024, "1 KB"},        {1535, "1 KB"},
        {1536, "2 KB"},      {2560, "3 KB"},      {1048575, "1024 KB"},  {1048576, "1.0 MB"},
        {1572864, "1.5 MB"}, {-5, "-5 B"},        {10485760, "10.0 MB"}, {1101004, "1.0 MB"},   {1101005, "1.1 MB"},
        {INT64_MAX, "8796093022208.0 MB"},
    };
    for (const auto& c : cases) EXPECT_EQ(GameEntry::FormatBytes(c.bytes), c.text) << c.bytes;
}

TEST_F(GameEntryScreenTest, DownloadQuestion) {
    auto screen = BootScreen::Build();
    bool answer = false;
    // 1572864 bytes are 1.5 * 1048576, which the text shows as 1.5 MB.
    screen.entry->AskDownloadUpdate("v2", 1572864, 12, [&](bool v) { answer = v; });
    EXPECT_EQ(screen.title->Text(), "资源更新");
    EXPECT_EQ(screen.content->Text(), "检测到新版本 v2\n更新内容 12 项，约 1.5 MB。\n是否现在下载更新？");
    EXPECT_EQ(screen.confirmLabel->Text(), "立即更新");
    EXPECT_EQ(screen.cancelLabel->Text(), "稍后");
    screen.confirm->Click();
    EXPECT_TRUE(answer);
}

TEST_F(GameEntryScreenTest, AppVersionTooLowNotice) {
    auto screen = BootScreen::Build();
    std::vector<bool> answers;
    // The flag decides whether the player may decline: true shows the cancel button, whose click
    // answers false. With no notice configured, the built-in text names the required version.
    screen.entry->AlertAppVersionTooLow("2.0", true, [&](bool v) { answers.push_back(v); });
    EXPECT_EQ(screen.title->Text(), "版本过低");
    EXPECT_EQ(screen.content->Text(), "当前客户端版本过低，\n请更新到 2.0 或更高版本后再进入游戏。");
    EXPECT_EQ(screen.confirmLabel->Text(), "前往更新");
    EXPECT_TRUE(screen.CancelShown());
    screen.cancel->Click();

    // Set after Build(), because waking would reset the record. The configured notice replaces the
    // whole text, including the version number.
    Game::AOT::ResourceServerConfigData record;
    record.updateNotice = "请前往商店更新";
    Game::AOT::ResourceServerConfig::ResetForTests(record);
    screen.entry->AlertAppVersionTooLow("2.0", false, [&](bool v) { answers.push_back(v); });
    EXPECT_EQ(screen.content->Text(), "请前往商店更新");
    EXPECT_FALSE(screen.CancelShown()) << "a forced update shows the confirm button alone";
    screen.confirm->Click();
    EXPECT_EQ(answers, (std::vector<bool>{false, true}));

    screen.entry->AlertAppVersionTooLow("2.0", false, nullptr);  // no callback: closing is fine
    screen.entry->OnDialogConfirm();
}

TEST_F(GameEntryScreenTest, OpenAppStoreOpensOnlyStoreAndWebAddresses) {
    auto screen = BootScreen::Build();
    std::vector<std::string> opened;
    // Captures the address instead of opening it, so a refused address shows up as an empty list.
    Engine::Application::SetOpenUrlHandler([&](const std::string& url) { opened.push_back(url); });
    // The scheme decides, in any letter case, and the address is passed on as written. An address
    // without a scheme is refused, and so is "https:" with nothing after it.
    const struct {
        const char* url;
        bool opens;
    } cases[] = {
        {"https://store.example/app", true},
        {"HTTP://store.example/app", true},
        {"market://details?id=com.example.game", true},
        {"javascript:alert(1)", false},
        {"file:///data/data/app/secret", false},
        {"intent://scan/#Intent;end", false},
        {"store.example/app", false},
        {"https:", false},
    };
    for (const auto& c : cases) {
        Game::AOT::ResourceServerConfigData record;
        record.appStoreUrl = c.url;
        Game::AOT::ResourceServerConfig::ResetForTests(record);
        // Cleared for each row, so the count of exactly one warning and the opened list belong to
        // this address alone.
        log->Clear();
        opened.clear();
        screen.entry->OpenAppStore();
        if (c.opens) {
            EXPECT_EQ(opened, std::vector<std::string>{c.url}) << c.url;
            EXPECT_TRUE(log->Has(LogLevel::Info, std::string("[GameEntry] 打开应用商店: ") + c.url));
        } else {
            EXPECT_TRUE(opened.empty()) << c.url;
            const auto warnings = log->Messages(LogLevel::Warning);
            ASSERT_EQ(warnings.size(), 1u) << c.url;
            EXPECT_NE(warnings[0].find(c.url), std::string::npos) << "the warning names the address";
        }
    }

    // A default record has no store address, which gives its own warning and not the one for a
    // refused address.
    Game::AOT::ResourceServerConfig::ResetForTests({});
    log->Clear();
    screen.entry->OpenAppStore();
    EXPECT_TRUE(log->Has(LogLevel::Warning,
                         "[GameEntry] 未配置应用商店地址（appStoreUrl），无法跳转。请在资源打包工具里填写，或把它下发到远端 app_config.json。"));
}

TEST_F(GameEntryScreenTest, RequestQuitAsksThePlatform) {
    auto screen = BootScreen::Build();
    // Checked first so that the flag seen later can only come from RequestQuit().
    EXPECT_FALSE(Engine::Application::IsQuitRequested());
    // Building the screen already logs, so the test compares counts and does not expect an empty
    // log.
    const size_t before = log->Messages().size();
    screen.entry->RequestQuit();
    EXPECT_TRUE(Engine::Application::IsQuitRequested());
    EXPECT_EQ(log->Messages().size(), before) << "quitting logs nothing";
}

}  // namespace
