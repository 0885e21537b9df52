#pragma once
// GameEntry: the boot component of the first scene, and the boot screen it drives (a progress bar
// with a stage text, and one modal dialog with a title, a content text, a confirm button and an
// optional cancel button).
//
// When it wakes it resets the start-up state (launch policy, resource system, shader warm-up, SDK
// bridge), becomes GameEntry::Instance(), installs itself as the boot screen of the resource
// update flow (it implements update/IBootScreen.h) and survives scene loads. The update flow and
// game code ask it for progress and dialogs:
//
//   if (auto boot = GameEntry::Instance()) {
//       boot->SetProgress(0.5f, "正在下载资源...");
//       co_await boot->ShowDialogRoutine("资源更新", text, "立即更新", "稍后",
//                                        [&](bool confirmed) { start = confirmed; });
//   }
//
// The screen references below are set up by the scene before the component wakes (a builder uses
// GameObject::AddComponentWith); each may be missing, and every operation then skips what it
// cannot show. A dialog that cannot be shown is answered at once with false, so a caller that
// waits for a confirmation must treat false as "not confirmed", never as a user's cancel alone.
//
// At most one decision is pending: a new dialog drops the earlier one's callback without calling
// it. The dialog is hidden before its callback runs, so a callback may open the next dialog.
//
// The boot sequence starts at the first run: launch file, SDK start-up, the resource stage (up to
// four attempts, a retry dialog after each of the first three failures, quit after the fourth),
// the hot-update modules and entry (retry dialogs when the entry is missing or its Initialize
// throws), the entry's start-up routine, shader warm-up, then "LoginScene". Once that scene has
// loaded the entry's AfterSceneLoad runs once; game code then calls OnLoginUiReady and the boot
// component retires. Once per frame it pumps the SDK's result queue.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "hotfix/IGameEntry.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Widgets.h"
#include "update/IBootScreen.h"

namespace Game::AOT {

class GameEntry final : public Engine::Component, public IBootScreen {
public:
    using Decision = IBootScreen::Decision;

    static constexpr const char* LoginSceneName = "LoginScene";
    // Retries after the first attempt of the resource stage (at most 4 attempts).
    static constexpr int MaxResourceRetryCount = 3;

    // The boot component that woke last; absent once it has been destroyed.
    static Engine::Handle<GameEntry> Instance();
    // Always false here: resource loading always goes through the resource package.
    static bool EditorResourceMode();
    static bool DefaultEditorResourceMode() { return false; }

    // Scene settings, set before wake. `editorResourceMode` is kept for editor tooling; nothing
    // reads it.
    bool editorResourceMode = true;
    Engine::Handle<Engine::GameObject> uiRoot;         // root of the whole boot screen
    Engine::Handle<Engine::Image> progressFill;        // fill amount 0..1 is the progress bar
    Engine::Handle<Engine::TextLabel> progressText;    // the current stage text
    Engine::Handle<Engine::GameObject> dialogRoot;     // its own active flag = a dialog is visible
    Engine::Handle<Engine::TextLabel> dialogTitle;
    Engine::Handle<Engine::TextLabel> dialogContent;
    Engine::Handle<Engine::Button> dialogConfirmButton;  // the scene wires its click to OnDialogConfirm
    Engine::Handle<Engine::TextLabel> dialogConfirmLabel;
    Engine::Handle<Engine::Button> dialogCancelButton;   // the scene wires its click to OnDialogCancel
    Engine::Handle<Engine::TextLabel> dialogCancelLabel;

    // Fills the bar with `progress` clamped to 0..1 and sets the stage text unchanged.
    void SetProgress(float progress, const std::string& message) override;

    // Shows the dialog and returns at once; `onDecision` (may be empty) later receives true for
    // confirm, false for cancel or close. An empty confirm text labels the button "确定"; an empty
    // cancel text hides the cancel button.
    void ShowDialog(const std::string& title, const std::string& content, const std::string& confirmText,
                    const std::string& cancelText, Decision onDecision);
    // ShowDialog, then waits frame by frame until no dialog is visible (a dialog that replaced
    // this one included). Ends in its first step when the dialog cannot be shown.
    [[nodiscard]] Engine::Routine ShowDialogRoutine(std::string title, std::string content, std::string confirmText,
                                                    std::string cancelText, Decision onDecision) override;
    // Closes the dialog with the decision false.
    void HideDialog();
    void OnDialogConfirm();
    void OnDialogCancel();
    // `dialogRoot` is present and its own active flag is set (its parents do not count).
    bool IsDialogVisible() const;

    // The download question: "立即更新" / "稍后". Returns at once.
    void AskDownloadUpdate(const std::string& remoteVersion, int64_t totalBytes, int32_t fileCount, Decision onDecision);
    // The version-too-low notice: "前往更新", plus "稍后" only when `allowSkip`. It does not open
    // the store itself; `onConfirm` decides what the answer means.
    void AlertAppVersionTooLow(const std::string& minVersion, bool allowSkip, Decision onConfirm);
    // "0 B", "1023 B", "1 KB", "1024 KB", "1.0 MB", ... (ByteText::FormatBytes).
    static std::string FormatBytes(int64_t bytes);
    // Opens the policy's `appStoreUrl`. Only https, http and market addresses are opened; any
    // other address is logged as a warning and not opened.
    void OpenAppStore() override;

    // Ends the application (through the platform). Code after the call goes on.
    void RequestQuit() override;

    // Game code reports that the login user interface is ready: the boot screen is hidden at the
    // end of this frame and the boot component destroyed at the end of the next. Later calls do
    // nothing.
    void OnLoginUiReady();

protected:
    void Awake() override;
    // Starts the boot routine Run.
    void Start() override;
    // Drains the SDK result queue (SdkBridge::Pump) once per frame.
    void Update() override;
    void OnDestroy() override;

private:
    // Retry question "重试" / "退出" for the boot sequence.
    [[nodiscard]] Engine::Routine AskRetry(std::string title, std::string content, Decision onDecision);
    // The one way a pending decision is delivered: hide first, then call it once.
    void CloseDialog(bool confirmed);
    void ResolveEditorResourceMode();
    static void Quit();

    // The boot sequence (boot/GameEntryBoot.cpp): launch file, SDK, resource stage, hot-update
    // code and entry, shader warm-up, then "LoginScene". Ends after requesting the scene, or
    // after Quit() when a retry was refused or impossible.
    [[nodiscard]] Engine::Routine Run();
    // Up to 1 + MaxResourceRetryCount attempts of the resource start-up; quits itself when none
    // succeeds. On success the hot-update byte source is switched to the resource package.
    [[nodiscard]] Engine::Routine InitResourceSystemRoutine();
    // True when the settled resource stage failed; `reason` then holds why (absent otherwise).
    static bool TryGetResourceFailure(std::optional<std::string>& reason);
    // Scene-loaded handler while subscribed: the first "LoginScene" calls AfterSceneLoad once.
    void OnLoginSceneLoaded(const Engine::Scene& scene, Engine::LoadSceneMode mode);
    [[nodiscard]] Engine::Routine RetireAfterLoginUi();

    // The decision of the visible dialog; empty when none waits.
    Decision dialogDecision;

    // The hot-update entry object; null until Run has created it.
    std::shared_ptr<IGameEntry> entry;
    bool retiring = false;
    // The scene-loaded subscription of OnLoginSceneLoaded, 0 while not subscribed.
    Engine::SubscriptionId loginSceneSubscription = 0;
};

}  // namespace Game::AOT
