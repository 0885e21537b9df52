#pragma once
// Presenter: shows the boot screen and hands the player's input back to the host. The terminal,
// the window and the headless presenter implement it; the host's frame loop (BootHost) calls
// Poll and then Present once per frame, on the main thread.
//
// A presenter never touches the boot component: it turns keys, clicks and the window's close
// button into Commands, and the host presses the dialog's buttons through the same path a scene
// button would (FirstScene::PressDialogButton), so a hidden button cannot be pressed from here.

#include <vector>

#include "apps/gameboot/BootScreenModel.h"

namespace GameBoot {

enum class Command {
    Confirm,      // Enter, or a click on the confirm button
    Cancel,       // Esc, or a click on the cancel button
    Quit,         // q
    CloseWindow,  // the window's close button
};

class Presenter {
public:
    virtual ~Presenter() = default;
    // Called once before the first scene loads (the window reads the pictures shipped in the app).
    virtual void BeforeBoot() {}
    // The player's commands since the last call, in order.
    virtual std::vector<Command> Poll() = 0;
    // Shows this frame's screen.
    virtual void Present(const BootScreenModel& model, const HostStatus& status) = 0;
};

// Shows nothing and hears nothing: the log is the only output.
class HeadlessPresenter final : public Presenter {
public:
    std::vector<Command> Poll() override { return {}; }
    void Present(const BootScreenModel&, const HostStatus&) override {}
};

}  // namespace GameBoot
