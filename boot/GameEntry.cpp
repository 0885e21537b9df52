#include "boot/GameEntry.h"

#include <algorithm>
#include <cctype>

#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "sdk/SdkBridge.h"
#include "update/ByteText.h"
#include "update/ResourceServerConfig.h"
#include "update/ResourceSystemBootstrapper.h"
#include "update/ResourceUpdateFlow.h"
#include "update/ShaderPreload.h"

namespace Game::AOT {

namespace {

// The boot component that woke last. Weak: a destroyed component reads as absent.
Engine::Handle<GameEntry>& InstanceSlot() {
    static Engine::Handle<GameEntry> instance;
    return instance;
}

bool& EditorResourceModeFlag() {
    static bool flag = false;
    return flag;
}

// The store address may come from the remote policy file, so only store and web schemes are
// opened; anything else (file:, intent:, javascript:, a custom scheme) could start arbitrary
// handlers on the device.
bool IsOpenableStoreAddress(const std::string& url) {
    const size_t colon = url.find(':');
    if (colon == std::string::npos) return false;
    std::string scheme = url.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (scheme == "market") return colon + 1 < url.size();
    if (scheme != "https" && scheme != "http") return false;
    // A web address needs a host after "//".
    return url.compare(colon, 3, "://") == 0 && url.size() > colon + 3;
}

// The waiting half of ShowDialogRoutine. It holds the boot component weakly: the routine may run
// on another component (the resource system's host) and outlive the boot screen, and then it must
// not touch the destroyed component.
Engine::Routine DialogRoutine(Engine::Handle<GameEntry> self, std::string title, std::string content,
                              std::string confirmText, std::string cancelText, GameEntry::Decision onDecision) {
    if (!self) {
        if (onDecision) onDecision(false);
        co_return;
    }
    self->ShowDialog(title, content, confirmText, cancelText, std::move(onDecision));
    while (self && self->IsDialogVisible()) co_await Engine::NextFrame{};
}

}  // namespace

Engine::Handle<GameEntry> GameEntry::Instance() { return InstanceSlot(); }
bool GameEntry::EditorResourceMode() { return EditorResourceModeFlag(); }

void GameEntry::Awake() {
    ResolveEditorResourceMode();
    ResourceServerConfig::Reset();
    ResourceSystemBootstrapper::ResetStatics();
    ShaderPreload::Reset();
    SDKModule::SdkBridge::ResetStatic();
    // No duplicate check: a later boot component replaces the earlier one.
    InstanceSlot() = Engine::Handle<GameEntry>(this);
    // The update flow finds the screen through Instance(), so a destroyed boot component reads as
    // no screen at all.
    ResourceUpdateFlow::BootScreenSource = []() -> IBootScreen* { return InstanceSlot().Get(); };
    gameObject().DontDestroyOnLoad();
    if (!uiRoot || !progressFill)
        Engine::Log::Error("[GameEntry] 启动 UI 引用未配置，场景里应有 GameEntry/SplashScreenUI，进度条不会更新。");
    if (dialogRoot) dialogRoot->SetActive(false);
}

void GameEntry::ResolveEditorResourceMode() {
    EditorResourceModeFlag() = false;
    Engine::Log::Info("[GameEntry] 资源模式：资源包（真机恒走 Kestrel，离线包或 CDN）。");
}

void GameEntry::SetProgress(float progress, const std::string& message) {
    if (progressFill) progressFill->SetFillAmount(std::clamp(progress, 0.0f, 1.0f));
    if (progressText) progressText->SetText(message);
}

void GameEntry::ShowDialog(const std::string& title, const std::string& content, const std::string& confirmText,
                           const std::string& cancelText, Decision onDecision) {
    if (!dialogRoot) {
        Engine::Log::Error("[GameEntry] 弹窗 UI 引用未配置，跳过弹窗：" + title + " / " + content);
        if (onDecision) onDecision(false);
        return;
    }
    // A decision still pending from an earlier dialog is dropped without being called.
    dialogDecision = std::move(onDecision);
    if (dialogTitle) dialogTitle->SetText(title);
    if (dialogContent) dialogContent->SetText(content);
    if (dialogConfirmLabel) dialogConfirmLabel->SetText(confirmText.empty() ? "确定" : confirmText);
    if (dialogCancelLabel) dialogCancelLabel->SetText(cancelText);
    if (dialogCancelButton) dialogCancelButton->gameObject().SetActive(!cancelText.empty());
    dialogRoot->SetActive(true);
}

Engine::Routine GameEntry::ShowDialogRoutine(std::string title, std::string content, std::string confirmText,
                                             std::string cancelText, Decision onDecision) {
    return DialogRoutine(Engine::Handle<GameEntry>(this), std::move(title), std::move(content), std::move(confirmText),
                         std::move(cancelText), std::move(onDecision));
}

Engine::Routine GameEntry::AskRetry(std::string title, std::string content, Decision onDecision) {
    return ShowDialogRoutine(std::move(title), std::move(content), "重试", "退出", std::move(onDecision));
}

void GameEntry::CloseDialog(bool confirmed) {
    Decision decision = std::exchange(dialogDecision, nullptr);
    if (dialogRoot) dialogRoot->SetActive(false);
    if (decision) decision(confirmed);
}

void GameEntry::HideDialog() { CloseDialog(false); }
void GameEntry::OnDialogConfirm() { CloseDialog(true); }
void GameEntry::OnDialogCancel() { CloseDialog(false); }

bool GameEntry::IsDialogVisible() const { return dialogRoot && dialogRoot->ActiveSelf(); }

void GameEntry::AskDownloadUpdate(const std::string& remoteVersion, int64_t totalBytes, int32_t fileCount,
                                  Decision onDecision) {
    ShowDialog("资源更新",
               "检测到新版本 " + remoteVersion + "\n更新内容 " + std::to_string(fileCount) + " 项，约 " +
                   FormatBytes(totalBytes) + "。\n是否现在下载更新？",
               "立即更新", "稍后", std::move(onDecision));
}

void GameEntry::AlertAppVersionTooLow(const std::string& minVersion, bool allowSkip, Decision onConfirm) {
    const std::string& notice = ResourceServerConfig::Current()->updateNotice;
    const std::string content =
        !notice.empty() ? notice : "当前客户端版本过低，\n请更新到 " + minVersion + " 或更高版本后再进入游戏。";
    ShowDialog("版本过低", content, "前往更新", allowSkip ? "稍后" : "", [onConfirm = std::move(onConfirm)](bool confirmed) {
        if (onConfirm) onConfirm(confirmed);
    });
}

std::string GameEntry::FormatBytes(int64_t bytes) { return ByteText::FormatBytes(bytes); }

void GameEntry::OpenAppStore() {
    const std::string url = ResourceServerConfig::Current()->appStoreUrl;
    if (url.empty()) {
        Engine::Log::Warning(
            "[GameEntry] 未配置应用商店地址（appStoreUrl），无法跳转。请在资源打包工具里填写，或把它下发到远端 app_config.json。");
        return;
    }
    if (!IsOpenableStoreAddress(url)) {
        Engine::Log::Warning("[GameEntry] 应用商店地址不是 https/http/market 地址，已拒绝打开: " + url);
        return;
    }
    Engine::Log::Info("[GameEntry] 打开应用商店: " + url);
    Engine::Application::OpenURL(url);
}

void GameEntry::RequestQuit() { Quit(); }

void GameEntry::Quit() { Engine::Application::Quit(); }

}  // namespace Game::AOT
