#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/gameboot/BootHost.h"
#include "apps/gameboot/FirstScene.h"
#include "apps/gameboot/HostTexts.h"
#include "boot/GameEntry.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/World.h"

namespace {

using GameBoot::Command;

// Hands the host the commands of one frame and keeps what it was shown.
class ScriptedPresenter final : public GameBoot::Presenter {
public:
    std::vector<Command> commands;
    std::vector<GameBoot::BootScreenModel> shown;
    std::vector<Command> Poll() override { return std::exchange(commands, {}); }
    void Present(const GameBoot::BootScreenModel& model, const GameBoot::HostStatus&) override { shown.push_back(model); }
};

// The reference host's first scene, woken but not run: the boot sequence never starts, and the
// test opens the dialogs itself, as the boot would.
class BootHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        log_ = std::make_shared<Engine::CaptureSink>();
        Engine::Log::SetSinks({log_});
        GameBoot::FirstScene::Register();
        Engine::SceneManager::LoadSceneNow(GameBoot::FirstScene::Name);
    }
    void TearDown() override {
        Engine::World::Reset();
        Engine::SceneManager::Reset();
        Engine::Application::Reset();
        Engine::Log::SetSinks({std::make_shared<Engine::ConsoleSink>()});
    }
    // Shows a dialog; its decision lands in decision_.
    void ShowDialog(const std::string& cancelText) {
        Game::AOT::GameEntry::Instance()->ShowDialog("资源更新失败", "资源更新失败，请检查网络连接后重试。", "重试", cancelText,
                                                     [this](bool confirmed) { decision_ = confirmed; });
    }

    std::shared_ptr<Engine::CaptureSink> log_;
    std::optional<bool> decision_;
};

TEST_F(BootHostTest, PlayerCommands) {
    struct Case {
        const char* label;
        const char* cancelText;  // "" shows the confirm button alone
        Command command;
        std::optional<bool> decision;
        bool dialogStays;
        bool quitRequested;
        const char* logLine;
    };
    const Case cases[] = {
        {"Esc on a one-button dialog presses nothing", "", Command::Cancel, std::nullopt, true, false, nullptr},
        {"Esc presses a shown cancel button", "退出", Command::Cancel, false, false, false, nullptr},
        {"Enter confirms", "", Command::Confirm, true, false, false, nullptr},
        {"q quits through the boot component", "", Command::Quit, std::nullopt, true, true, GameBoot::QuitKeyLogLine},
        {"closing the window quits", "退出", Command::CloseWindow, std::nullopt, true, true,
         GameBoot::WindowClosedLogLine},
    };
    for (auto& c : cases) {
        TearDown();
        SetUp();
        decision_.reset();
        ShowDialog(c.cancelText);
        ScriptedPresenter presenter;
        GameBoot::BootHost host(presenter, {.answers = std::nullopt, .interactive = true, .logTail = nullptr});
        presenter.commands = {c.command};
        host.AfterFrame();
        EXPECT_EQ(decision_, c.decision) << c.label;
        ASSERT_EQ(presenter.shown.size(), 1u) << c.label;
        EXPECT_EQ(presenter.shown.back().dialogVisible, c.dialogStays) << c.label;
        EXPECT_EQ(Engine::Application::IsQuitRequested(), c.quitRequested) << c.label;
        if (c.logLine) {
            EXPECT_TRUE(log_->Has(Engine::LogLevel::Info, c.logLine)) << c.label;
        }
        EXPECT_FALSE(host.ShouldStop()) << c.label << ": the boot is still running";
    }
}

// A script stands for a player who is not there: its cancel on a one-button dialog closes the
// dialog without a decision of the player's, as a missing dialog UI would (the boot then quits).
TEST_F(BootHostTest, ScriptedCancelClosesAOneButtonDialog) {
    ShowDialog("");
    ScriptedPresenter presenter;
    GameBoot::BootHost host(presenter, {.answers = GameBoot::DialogAnswers({GameBoot::Answer::Cancel}),
                                        .interactive = false, .logTail = nullptr});
    presenter.commands = {Command::Confirm};  // keys do not answer while a script does
    host.AfterFrame();
    EXPECT_EQ(decision_, false);
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_TRUE(presenter.shown.front().dialogVisible);  // it was on the screen before it was answered
    EXPECT_FALSE(GameBoot::FirstScene::IsDialogVisible());
}

}  // namespace
