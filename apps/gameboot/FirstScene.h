#pragma once
// The reference host's scenes: the first scene holds the boot component GameEntry and its screen
// objects "GameEntry/SplashScreenUI" (progress bar, stage text, dialog with two buttons wired to
// OnDialogConfirm and OnDialogCancel); "LoginScene" starts empty and is filled by the hot-update
// code. The presenter reads the screen back from the same objects every frame.

#include "apps/gameboot/TerminalScreen.h"

namespace GameBoot {

class FirstScene final {
public:
    static constexpr const char* Name = "FirstScene";

    // Registers the first scene and "LoginScene" with the engine.
    static void Register();
    // What the boot screen shows now (the login scene's texts once the boot component is gone).
    static BootScreenModel ReadModel();
    // Presses the visible dialog's confirm or cancel button, as a user would. False when no
    // dialog is visible.
    static bool PressDialogButton(bool confirm);
    static bool IsDialogVisible();
};

}  // namespace GameBoot
