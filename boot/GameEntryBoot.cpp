// The boot sequence of GameEntry: from the first run to the login scene, and the retirement of the
// boot component once the login user interface is ready.

#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "boot/GameEntry.h"
#include "hotfix/HotfixAssetProvider.h"
#include "hotfix/HotfixLauncher.h"
#include "platform/engine/Errors.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"
#include "sdk/SdkBridge.h"
#include "update/KestrelLauncher.h"
#include "update/ResourceServerConfig.h"
#include "update/ResourceSystemBootstrapper.h"
#include "update/ResourceUpdateFlow.h"
#include "update/ShaderPreload.h"

namespace Game::AOT {

namespace {

// A retry question's answer. It starts false, so a dialog that cannot be shown (answered false at
// once) or that other code closes counts as "quit". Shared, not a reference to a routine local:
// the decision callback is held by the component and must never outlive what it writes to.
struct RetryDecision {
    std::shared_ptr<bool> confirmed = std::make_shared<bool>(false);
    GameEntry::Decision Callback() const {
        return [confirmed = confirmed](bool answer) { *confirmed = answer; };
    }
    bool Confirmed() const { return *confirmed; }
};

}  // namespace

void GameEntry::Start() { StartRoutine(Run()); }

void GameEntry::Update() { SDKModule::SdkBridge::Pump(); }

void GameEntry::OnDestroy() {
    // The handler holds only a weak handle, but a destroyed boot component has no hand-off left
    // to make: leave the scene-loaded notification clean.
    if (loginSceneSubscription != 0) Engine::SceneManager::SceneLoaded().Unsubscribe(loginSceneSubscription);
    loginSceneSubscription = 0;
}

Engine::Routine GameEntry::Run() {
    SetProgress(0, "正在读取启动配置...");
    co_await ResourceServerConfig::LoadBuiltinRoutine();

    SetProgress(0, "正在初始化运行环境...");
    co_await SDKModule::SdkBridge::InitializeRoutine(30);

    co_await InitResourceSystemRoutine();
    // A stage that could not succeed has asked for the quit itself; loading code without a
    // ready package would only fail again.
    if (std::optional<std::string> reason; TryGetResourceFailure(reason)) co_return;

    co_await CreateEntryRoutine();
    if (!entry) co_return;  // the player chose to quit

    SetProgress(0, "正在初始化运行环境...");
    // A retry calls Initialize again on the same entry object: nothing is reloaded.
    auto initialized = std::make_shared<bool>(false);
    co_await RetryOnError(
        [this] {
            entry->Initialize();
            return Engine::Routine::Completed();
        },
        "[GameEntry] 热更初始化失败: ", "初始化失败", initialized);
    if (!*initialized) co_return;

    // The hot-update side's start-up, again with the same entry on a retry. It may show stage
    // texts of its own, so every attempt starts from this one.
    auto started = std::make_shared<bool>(false);
    co_await RetryOnError(
        [this] {
            SetProgress(0, "正在检查资源更新...");
            return entry->RunStartupRoutine();
        },
        "[GameEntry] 热更启动流程失败: ", "启动失败", started);
    if (!*started) co_return;

    SetProgress(0, "正在预加载着色器...");
    co_await ShaderPreload::WarmUpRoutine();

    SetProgress(0.9f, "正在进入游戏...");
    // The handler holds the component weakly: the notification outlives no one by accident.
    Engine::Handle<GameEntry> self(this);
    loginSceneSubscription = Engine::SceneManager::SceneLoaded().Subscribe(
        [self](const Engine::Scene& scene, Engine::LoadSceneMode mode) {
            if (auto* boot = self.Get()) boot->OnLoginSceneLoaded(scene, mode);
        });
    Engine::SceneManager::LoadScene(LoginSceneName, Engine::LoadSceneMode::Single);
}

Engine::Routine GameEntry::CreateEntryRoutine() {
    while (!entry) {
        SetProgress(0, "正在初始化...");
        // The routine runs on this component, so the callback never outlives it.
        co_await HotfixLauncher::LoadAll([this](const std::string& message, float fraction) {
            SetProgress(fraction, message);
        });
        // A missing entry type has been logged by the launcher; a throwing constructor is logged here.
        std::string content = "初始化失败，游戏无法启动。\n请检查网络连接后重试。";
        try {
            entry = HotfixLauncher::CreateEntry();
        } catch (...) {
            Engine::Log::Error("[GameEntry] 热更入口创建失败: " + Engine::ErrorText(std::current_exception()));
            content = Engine::ErrorMessage(std::current_exception());
        }
        if (entry) co_return;
        RetryDecision decision;
        co_await AskRetry("启动失败", std::move(content), decision.Callback());
        if (!decision.Confirmed()) {
            Quit();
            co_return;
        }
    }
}

Engine::Routine GameEntry::RetryOnError(BootStep step, std::string logPrefix, std::string title,
                                        std::shared_ptr<bool> succeeded) {
    for (;;) {
        // Awaiting inside the try: an error thrown by the step's routine is rethrown here. The
        // question waits outside the handler, where a coroutine may suspend.
        std::exception_ptr error;
        try {
            co_await step();
        } catch (...) {
            error = std::current_exception();
        }
        if (!error) {
            *succeeded = true;
            co_return;
        }
        Engine::Log::Error(logPrefix + Engine::ErrorText(error));
        RetryDecision decision;
        co_await AskRetry(title, Engine::ErrorMessage(error), decision.Callback());
        if (!decision.Confirmed()) {
            Quit();
            co_return;
        }
    }
}

Engine::Routine GameEntry::InitResourceSystemRoutine() {
    for (int attempt = 1;; ++attempt) {
        if (attempt == 1)
            SetProgress(0, "正在检查资源更新...");
        else
            SetProgress(0, "正在重试资源更新（" + std::to_string(attempt - 1) + "/" +
                               std::to_string(MaxResourceRetryCount) + "）...");

        ResourceSystemBootstrapper::EnsureStarted();
        co_await ResourceSystemBootstrapper::WaitUntilSettled();

        std::optional<std::string> reason;
        if (!TryGetResourceFailure(reason)) {
            const HotfixAssetProvider source(KestrelLauncher::Package());
            HotfixLauncher::DllBytesProvider = source;
            HotfixLauncher::DllFileProvider = source.FileSource();
            Engine::Log::Info("[GameEntry] 热更程序集字节来源已切到资源包（取不到将回落包内 baseline）。");
            co_return;
        }

        Engine::Log::Error("[GameEntry] 资源更新失败（第 " + std::to_string(attempt) + " 次尝试）：" + reason.value_or(""));
        if (attempt >= MaxResourceRetryCount + 1) {
            Engine::Log::Error("[GameEntry] 已重试 " + std::to_string(MaxResourceRetryCount) + " 次仍未成功，退出游戏。");
            Quit();
            co_return;
        }

        RetryDecision decision;
        co_await ShowDialogRoutine("资源更新失败",
                                   "资源更新失败，请检查网络连接后重试。\n\n\n\n（重试 " + std::to_string(attempt) + "/" +
                                       std::to_string(MaxResourceRetryCount) + "）",
                                   "重试", "", decision.Callback());
        if (!decision.Confirmed()) {
            Engine::Log::Error("[GameEntry] 未取得重试确认（弹窗 UI 不可用？），退出游戏。");
            Quit();
            co_return;
        }
        ResourceSystemBootstrapper::Restart();
    }
}

bool GameEntry::TryGetResourceFailure(std::optional<std::string>& reason) {
    if (ResourceSystemBootstrapper::IsReady()) {
        if (ResourceUpdateFlow::HasFatalFailure()) {
            reason = ResourceUpdateFlow::FailureReason();
            return true;
        }
        reason.reset();
        return false;
    }
    const std::string& error = ResourceSystemBootstrapper::Error();
    reason = error.empty() ? std::string("资源系统初始化失败。") : error;
    return true;
}

void GameEntry::OnLoginSceneLoaded(const Engine::Scene& scene, Engine::LoadSceneMode /*mode*/) {
    if (scene.name != LoginSceneName) return;
    Engine::SceneManager::SceneLoaded().Unsubscribe(loginSceneSubscription);
    loginSceneSubscription = 0;
    if (!entry) return;
    try {
        entry->AfterSceneLoad();
    } catch (...) {
        Engine::Log::Error("[GameEntry] 热更 AfterSceneLoad 失败: " + Engine::ErrorText(std::current_exception()));
    }
}

void GameEntry::OnLoginUiReady() {
    if (retiring) return;
    retiring = true;
    StartRoutine(RetireAfterLoginUi());
}

Engine::Routine GameEntry::RetireAfterLoginUi() {
    co_await Engine::EndOfFrame{};
    if (uiRoot) uiRoot->SetActive(false);
    co_await Engine::EndOfFrame{};
    Engine::GameObject::Destroy(gameObject());
}

}  // namespace Game::AOT
