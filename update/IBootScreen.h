#pragma once
// IBootScreen: what the resource update flow needs of the boot screen, and nothing more.
//
// The update flow shows its progress and asks its questions (the "资源更新" download prompt, the
// "版本过低" notice) through this interface, so update/ never includes the boot component that
// implements it (boot/GameEntry). The boot installs the way to find the current screen:
//
//   ResourceUpdateFlow::BootScreenSource = [] () -> IBootScreen* { return GameEntry::Instance().Get(); };
//
// Things an implementer could get wrong:
// - ShowDialogRoutine must end (and answer) also when the dialog cannot be shown: answer false at
//   once. A caller treats false as "not confirmed", never as a user's cancel alone.
// - The routine may run on another component than the screen (the resource system's host) and
//   outlive it: it must hold the screen weakly and answer false once the screen is gone.
//
// Main thread only.

#include <functional>
#include <string>

#include "platform/engine/Routine.h"

namespace Game::AOT {

class IBootScreen {
public:
    using Decision = std::function<void(bool confirmed)>;

    virtual ~IBootScreen() = default;

    // Fills the progress bar with `progress` (0..1) and sets the stage text.
    virtual void SetProgress(float progress, const std::string& message) = 0;
    // Shows a dialog and waits until it is closed; `onDecision` (may be empty) receives true for
    // confirm, false for cancel or close. An empty cancel text shows no cancel button.
    [[nodiscard]] virtual Engine::Routine ShowDialogRoutine(std::string title, std::string content,
                                                            std::string confirmText, std::string cancelText,
                                                            Decision onDecision) = 0;
    // Opens the app store page of the launch policy (`appStoreUrl`).
    virtual void OpenAppStore() = 0;
    // Asks the platform to end the application; code after the call goes on.
    virtual void RequestQuit() = 0;

protected:
    IBootScreen() = default;
    IBootScreen(const IBootScreen&) = default;
    IBootScreen& operator=(const IBootScreen&) = default;
};

}  // namespace Game::AOT
