#pragma once
// The reference host's scenes: the first scene holds the boot component GameEntry and its screen
// objects "GameEntry/SplashScreenUI" (progress bar, stage text, dialog with two buttons wired to
// OnDialogConfirm and OnDialogCancel); "LoginScene" starts empty and is filled by the hot-update
// code. The presenter reads the screen back from the same objects every frame.

#include "apps/gameboot/BootScreenModel.h"

namespace GameBoot {

class FirstScene final {
public:
    static constexpr const char* Name = "FirstScene";

    // Registers the first scene and "LoginScene" with the engine.
    static void Register();
    // What the boot screen shows now (the login scene's texts once the boot component is gone).
    static BootScreenModel ReadModel();
    // Clicks the visible dialog's confirm or cancel button, as a user would. False, and nothing
    // happens, when no dialog is visible or that button is hidden (a one-button dialog hides its
    // cancel button: Esc then does nothing, it never closes the dialog as a cancel).
    static bool PressDialogButton(bool confirm);
    static bool IsDialogVisible();
    // Closes the visible dialog without a decision (GameEntry::HideDialog), as code other than
    // the dialog's buttons would. For scripted answers only: a player presses buttons.
    static void DismissDialog();
};

}  // namespace GameBoot
