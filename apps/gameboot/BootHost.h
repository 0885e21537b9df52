#pragma once
// BootHost: what the reference host does after every frame. It takes the player's commands from
// the presenter, reads the boot screen's widgets (FirstScene::ReadModel) and the host's status,
// lets the presenter show them, and replays scripted answers to dialogs.
//
//   GameBoot::BootHost host(presenter, {.answers = answers, .interactive = true});
//   run.afterFrame = [&] { host.AfterFrame(); };
//   run.stopWhen = [&] { return host.ShouldStop(); };
//
// Commands: Confirm and Cancel click the dialog's buttons through the scene (a hidden button is
// not pressed); q and closing the window log their line and ask the game to quit through the
// boot component (GameEntry::RequestQuit), or, once the boot has retired, leave the loop.
// Scripted answers stand for a player who is not there: an answer that finds its button hidden
// closes the dialog without a decision (GameEntry::HideDialog), as a missing dialog UI would.
//
// Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "apps/gameboot/DialogAnswers.h"
#include "apps/gameboot/DownloadMeter.h"
#include "apps/gameboot/LogTail.h"
#include "apps/gameboot/Presenter.h"

namespace GameBoot {

struct BootHostOptions {
    // Scripted answers; when present, dialogs take them and the player's Enter and Esc do not.
    std::optional<DialogAnswers> answers;
    // A player is there: after the boot retires the host waits for them to leave.
    bool interactive = false;
    // The log lines a presenter shows (may be null).
    std::shared_ptr<LogTail> logTail;
};

class BootHost final {
public:
    BootHost(Presenter& presenter, BootHostOptions options);

    void AfterFrame();
    bool ShouldStop() const { return leave_ || (retired_ && !options_.interactive); }
    // The boot component ran and is gone (it retired after the login UI was ready).
    bool Retired() const { return retired_; }
    // A message the screen shows from now on (an address the game opened).
    void SetNotice(std::string notice) { notice_ = std::move(notice); }

    // The package version and CDN root in use, as the update layer reports them.
    static HostStatus ReadPackageStatus();

private:
    void Apply(Command command);
    void Leave();
    void ReplayAnswer();

    Presenter& presenter_;
    BootHostOptions options_;
    DownloadMeter meter_;
    std::string notice_;
    bool sawEntry_ = false;
    bool retired_ = false;
    bool leave_ = false;
};

}  // namespace GameBoot
