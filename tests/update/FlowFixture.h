#pragma once
// The update-flow fixture: a real package (PackageFixture), the boot screen of the first scene,
// and a frame driver that answers each dialog as the test says, through OnDialogConfirm and
// OnDialogCancel, recording what the dialog showed.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "boot/GameEntry.h"
#include "tests/boot/BootScreenFixture.h"
#include "tests/support/StepUntil.h"
#include "tests/update/PackageFixture.h"

namespace UpdateTest {

struct ShownDialog {
    std::string title, content, confirm, cancel;
    bool cancelShown = false;
};

class FlowTestBase : public PackageTestBase {
protected:
    // Answers every dialog with `confirm` (true: confirm button, false: cancel or close).
    std::function<bool(const ShownDialog&)> answer = [](const ShownDialog&) { return true; };
    std::vector<ShownDialog> dialogs;
    // Distinct stage texts, in the order they appeared at the end of each frame.
    std::vector<std::string> progressTexts;

    void BuildScreen(const BootTest::ScreenParts& parts = {}) { screen = BootTest::BootScreen::Build(parts); }

    // Every log line so far, one per line, for failure messages.
    std::string LogText() const {
        std::string text;
        for (const auto& m : log->Messages()) text += m + "\n";
        return text;
    }

    // Runs `routine` to its end, answering dialogs and sampling the stage text after every frame;
    // `perFrame` runs before each frame (a test's clock).
    bool Drive(Engine::Routine routine, std::function<void()> perFrame = nullptr, double seconds = 60) {
        auto handle = Engine::StartRoutine(std::move(routine));
        Sample();
        return TestSupport::StepUntil(
            [&] {
                Sample();
                if (!handle.IsRunning()) return true;
                if (perFrame) perFrame();
                return false;
            },
            seconds);
    }

    // Host mode against the CDN: built-in `builtin`, CDN current `current`, launcher ready.
    void ReadyHostPackage(const Files& builtin, const Files& current, const std::string& launchExtra = "") {
        BuildVersion("v1", builtin);
        InstallBuiltin();
        if (current != builtin) BuildVersion("v2", current);
        StartCdn();
        LoadLaunchFileWithCdn(launchExtra);
        ASSERT_TRUE(RunLauncher());
        ASSERT_TRUE(Game::AOT::KestrelLauncher::IsReady()) << Game::AOT::KestrelLauncher::LastError();
        log->Clear();
    }

    BootTest::BootScreen screen;

private:
    void Sample() {
        if (screen.progressText) {
            const std::string& text = screen.progressText->Text();
            if (progressTexts.empty() || progressTexts.back() != text) progressTexts.push_back(text);
        }
        if (screen.entry && screen.entry->IsDialogVisible()) {
            ShownDialog shown{screen.title->Text(), screen.content->Text(), screen.confirmLabel->Text(),
                              screen.cancelLabel ? screen.cancelLabel->Text() : "", screen.CancelShown()};
            dialogs.push_back(shown);
            if (answer(shown)) screen.entry->OnDialogConfirm();
            else screen.entry->OnDialogCancel();
        }
    }
};

}  // namespace UpdateTest
