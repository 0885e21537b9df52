/*
 * Turns the presenter's commands into button presses or a quit, then gathers the widget model and
 * host status for one picture and hands it back to the presenter. Whether the boot component is
 * alive is sampled first, because the commands and the finished flag of the same frame depend on
 * it.
 */
#include "apps/gameboot/BootHost.h"

#include "apps/gameboot/FirstScene.h"
#include "apps/gameboot/HostTexts.h"
#include "boot/GameEntry.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "update/KestrelLauncher.h"
#include "update/ResourceServerConfig.h"

namespace GameBoot {

using Game::AOT::GameEntry;

BootHost::BootHost(Presenter& presenter, BootHostOptions options)
    : presenter_(presenter), options_(std::move(options)) {}

HostStatus BootHost::ReadPackageStatus() {
    using Game::AOT::KestrelLauncher;
    HostStatus status;
    status.packageVersion = KestrelLauncher::LocalVersion();
    // The launcher's own roots win over the launch policy's, as when it builds addresses.
    const auto& roots = KestrelLauncher::RemoteUrls();
    status.cdnRoot = !roots.empty() ? roots.front() : Game::AOT::ResourceServerConfig::PrimaryCdnUrl();
    return status;
}

void BootHost::AfterFrame() {
    const bool present = static_cast<bool>(GameEntry::Instance());
    // Absence counts as retirement only after the component was seen once, so frames before it
    // first appears do not end the loop.
    sawEntry_ = sawEntry_ || present;
    retired_ = sawEntry_ && !present;

    for (Command command : presenter_.Poll()) Apply(command);

    // Read after the commands, so the effect of a button press is in the same frame's picture.
    const BootScreenModel model = FirstScene::ReadModel();
    HostStatus status = ReadPackageStatus();
    // Fed on every frame, download or not, because a stage text of another kind is what clears the
    // meter.
    status.downloadLine = meter_.Update(Engine::Time::UnscaledTime(), model.stageText, model.progress);
    status.notice = notice_;
    if (options_.logTail) status.logTail = options_.logTail->Lines();
    status.finished = retired_;
    presenter_.Present(model, status);
    // After presenting, so a dialog answered by script has been on the screen once.
    if (options_.answers) ReplayAnswer();
}

void BootHost::Apply(Command command) {
    switch (command) {
        case Command::Confirm:
            if (retired_) leave_ = true;
            else if (!options_.answers) FirstScene::PressDialogButton(true);
            break;
        case Command::Cancel:
            if (!retired_ && !options_.answers) FirstScene::PressDialogButton(false);
            break;
        case Command::Quit:
            Engine::Log::Info(QuitKeyLogLine);
            Leave();
            break;
        case Command::CloseWindow:
            Engine::Log::Info(WindowClosedLogLine);
            Leave();
            break;
    }
}

void BootHost::Leave() {
    if (retired_) {
        leave_ = true;
        return;
    }
    // With no boot component to ask, the engine itself is told to quit.
    if (auto entry = GameEntry::Instance()) entry->RequestQuit();
    else Engine::Application::Quit();
}

void BootHost::ReplayAnswer() {
    if (!FirstScene::IsDialogVisible()) return;
    // The answer is used up even when its button is hidden; a dialog still visible next frame
    // takes the following one.
    const bool confirm = options_.answers->Next() == Answer::Confirm;
    if (!FirstScene::PressDialogButton(confirm)) FirstScene::DismissDialog();
}

}  // namespace GameBoot
