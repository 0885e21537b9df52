/*
 * Runs the resource stage of the boot as a chain of coroutines. RunRoutine awaits the remote
 * config, the version gate and the download check in turn; the check hands a non-empty download to
 * AskAndDownloadRoutine, which awaits DownloadRoutine after a yes. The steps report through one
 * shared FlowState that the public getters read, so a result holds only until the next Reset. An
 * expected failure goes through Fail and then ends its routine normally, so callers must look at
 * the flags after the wait.
 */
#include "update/ResourceUpdateFlow.h"

#include "platform/assets/ResourcePackage.h"
#include "platform/engine/Application.h"
#include "platform/engine/Errors.h"
#include "platform/engine/Log.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/Time.h"
#include "update/KestrelLauncher.h"
#include "update/ByteText.h"
#include "update/ResourceServerConfig.h"
#include "update/detail/FlagText.h"

namespace Game::AOT {

namespace {

struct FlowState {
    // Restarted just before each timed piece of work, so a reading covers that piece alone. Reset
    // leaves it as it is.
    Engine::Stopwatch stageWatch;
    bool wasSkipped = false;
    bool hasPendingUpdate = false;
    // Starts true so that a run with nothing to download does not look like a failed download.
    bool downloadSucceeded = true;
    bool hasFatalFailure = false;
    std::string failureReason;
    std::string lastSummary;
};

// Built on the first call, so it does not depend on the initialisation order of other static
// objects.
FlowState& UpdateFlowState() {
    static FlowState state;
    return state;
}

std::string ElapsedMs(const Engine::Stopwatch& watch) { return std::to_string(watch.ElapsedMilliseconds()); }


// The state of one download, shared by DownloadRoutine and its two notification handlers.
struct DownloadState {
    int32_t totalCount = 0;
    int64_t totalBytes = 0;
    // One ProgressInterval before zero: a first notification at time 0 gives 0 - (-0.1) = 0.1,
    // which is not below the interval, so it is shown.
    float lastReportTime = -0.1f;
    std::string lastError;
};

}  // namespace

bool ResourceUpdateFlow::WasSkipped() { return UpdateFlowState().wasSkipped; }
bool ResourceUpdateFlow::HasPendingUpdate() { return UpdateFlowState().hasPendingUpdate; }
bool ResourceUpdateFlow::DownloadSucceeded() { return UpdateFlowState().downloadSucceeded; }
bool ResourceUpdateFlow::HasFatalFailure() { return UpdateFlowState().hasFatalFailure; }
const std::string& ResourceUpdateFlow::FailureReason() { return UpdateFlowState().failureReason; }
const std::string& ResourceUpdateFlow::LastSummary() { return UpdateFlowState().lastSummary; }

// Called by the bootstrapper as well as by RunRoutine: when the package never gets ready
// RunRoutine is not reached, and the flags of an earlier start-up must still go.
void ResourceUpdateFlow::Reset() {
    auto& state = UpdateFlowState();
    state.wasSkipped = false;
    state.hasPendingUpdate = false;
    state.hasFatalFailure = false;
    state.downloadSucceeded = true;
    state.failureReason.clear();
    state.lastSummary.clear();
}

// A later call replaces the earlier reason. downloadSucceeded is left alone, so DownloadRoutine
// clears it itself before it calls this.
void ResourceUpdateFlow::Fail(const std::string& reason) {
    UpdateFlowState().hasFatalFailure = true;
    UpdateFlowState().failureReason = reason;
    UpdateFlowState().lastSummary = reason;
    Engine::Log::Error("[ResourceUpdate] " + reason);
}

// For outcomes logged as information; it changes no flag, so the caller sets wasSkipped where that
// applies.
void ResourceUpdateFlow::Summarise(const std::string& summary) {
    UpdateFlowState().lastSummary = summary;
    Engine::Log::Info("[ResourceUpdate] " + summary);
}

// Looked up again on each call, since the screen may change while the flow waits. The test is
// needed because calling an empty std::function throws.
IBootScreen* ResourceUpdateFlow::BootScreen() { return BootScreenSource ? BootScreenSource() : nullptr; }

void ResourceUpdateFlow::SetProgress(float progress, const std::string& message) {
    if (auto* screen = BootScreen()) screen->SetProgress(progress, message);
}

void ResourceUpdateFlow::OpenAppStore() {
    if (auto* screen = BootScreen()) screen->OpenAppStore();
}

void ResourceUpdateFlow::RequestQuit() {
    if (auto* screen = BootScreen()) screen->RequestQuit();
}

// An empty version keeps the earlier record. A failed write is only a warning:
// CheckAndDownloadRoutine reads the value back just for its log line, so no decision depends on
// it.
void ResourceUpdateFlow::RememberVersion(const std::string& version) {
    if (version.empty()) return;
    try {
        Engine::Preferences::SetString(LastVersionPrefsKey, version);
        Engine::Preferences::Save();
    } catch (const std::exception& e) {
        Engine::Log::Warning(std::string("[ResourceUpdate] 记录资源版本失败: ") + e.what());
    }
}

// Takes its arguments by value so that they live in the coroutine frame while the dialog is open.
// Callers pass a lambda that writes to one of their own locals by reference; this works because
// the caller stays suspended, with its frame alive, until this routine ends.
Engine::Routine ResourceUpdateFlow::DialogRoutine(std::string title, std::string content, std::string confirmText,
                                                  std::string cancelText, std::function<void(bool)> onDecision) {
    IBootScreen* screen = BootScreen();
    if (!screen) {
        Engine::Log::Warning("[ResourceUpdate] 启动 UI 不可用，弹窗自动按「取消」处理：" + title);
        if (onDecision) onDecision(false);
        co_return;
    }
    // The screen's routine holds the screen weakly: the pointer is not used after this step.
    co_await screen->ShowDialogRoutine(std::move(title), std::move(content), std::move(confirmText),
                                     std::move(cancelText), std::move(onDecision));
}

// The fetch has to come first, because the version gate and the download check both read
// ResourceServerConfig, which the remote file can change.
Engine::Routine ResourceUpdateFlow::RunRoutine() {
    Reset();
    // The stages end normally by design; an unexpected error must still count as a failed
    // resource stage, never as an up-to-date package.
    try {
        UpdateFlowState().stageWatch.Restart();
        co_await ResourceServerConfig::FetchRemoteRoutine();
        Engine::Log::Info("[BootTiming] 4/6 FetchRemote(app_config.json)=" + ElapsedMs(UpdateFlowState().stageWatch) + "ms 生效=" +
                          detail::FlagText(ResourceServerConfig::IsRemoteApplied()));

        UpdateFlowState().stageWatch.Restart();
        co_await CheckAppVersionRoutine();
        Engine::Log::Info("[BootTiming] 5/6 CheckAppVersion=" + ElapsedMs(UpdateFlowState().stageWatch) + "ms");

        co_await CheckAndDownloadRoutine();
    } catch (const std::exception& e) {
        Fail("资源更新流程异常：" + Engine::ErrorText(e));
    }
}

// Ends at once when the version is high enough; otherwise minVersion has been filled in for the
// log and the default text. After a quit request the routine simply ends, and RunRoutine goes on
// to the download check.
Engine::Routine ResourceUpdateFlow::CheckAppVersionRoutine() {
    std::string minVersion;
    if (!ResourceServerConfig::IsAppVersionTooLow(minVersion)) co_return;

    const auto config = ResourceServerConfig::Current();
    const bool allowSkip = !config->forceUpdate;
    Engine::Log::Warning("[ResourceUpdate] 客户端版本过低：当前 " + Engine::Application::Version() + " < 最低 " + minVersion +
                         "，allowSkip=" + detail::FlagText(allowSkip));
    // A configured notice replaces the whole default text, including the minimum version.
    const std::string content = !config->updateNotice.empty()
                                    ? config->updateNotice
                                    : "当前客户端版本过低，\n请更新到 " + minVersion + " 或更高版本后再进入游戏。";

    bool goToStore = false;
    co_await DialogRoutine("版本过低", content, "前往更新", allowSkip ? "稍后" : "",
                           [&goToStore](bool decision) { goToStore = decision; });
    if (goToStore) OpenAppStore();
    // Applies to both answers: with forceUpdate set, choosing the store opens it and then requests
    // the quit too.
    if (!allowSkip) {
        Engine::Log::Warning("[ResourceUpdate] 强制更新：不放行当前版本，退出游戏。");
        RequestQuit();
    }
}

// The guards run from the cheapest fact to the package itself, and each one that stops the check
// leaves a summary or a failure behind before it returns.
Engine::Routine ResourceUpdateFlow::CheckAndDownloadRoutine() {
    auto& state = UpdateFlowState();
    if (!ResourceServerConfig::HasCdn()) {
        // Set before the two cases split, so an empty package without a CDN is reported as skipped
        // and as a fatal failure at once.
        state.wasSkipped = true;
        if (ResourceServerConfig::IsEmptyPackage())
            Fail("空包但未配置 CDN：包内无任何资源可加载，启动必然失败。");
        else
            Summarise("未配置 CDN，跳过资源更新（单机 / 编辑器模拟模式）。");
        co_return;
    }
    if (!KestrelLauncher::IsHostMode()) {
        state.wasSkipped = true;
        Summarise("非 HostPlayMode，跳过资源下载（编辑器模拟 / 单机包）。 版本验证已执行：remote=" +
                  KestrelLauncher::RemoteVersion() + " local=" + KestrelLauncher::LocalVersion());
        co_return;
    }
    const auto package = KestrelLauncher::Package();
    if (!package || !package->IsValid()) {
        Fail("资源包不可用（Package 为空或已失效），无法检查资源更新。");
        co_return;
    }

    const std::string remote = KestrelLauncher::RemoteVersion();
    const std::string local = KestrelLauncher::LocalVersion();
    const std::string last = Engine::Preferences::GetString(LastVersionPrefsKey, "");
    Engine::Log::Info("[ResourceUpdate] 版本验证：remote=" + remote + " local=" + local +
                      " lastDownloaded=" + (last.empty() ? std::string("(首次)") : last));

    state.stageWatch.Restart();
    const auto downloader = CreateDownloader(*package);
    // CreateDownloader has already called Fail when it returns null, so there is nothing to add
    // here.
    if (!downloader) co_return;

    const int32_t count = downloader->TotalDownloadCount();
    const int64_t bytes = downloader->TotalDownloadBytes();
    Engine::Log::Info("[BootTiming] 6/6 差分 CreateResourceDownloader=" + ElapsedMs(state.stageWatch) + "ms 待下载=" +
                      std::to_string(count) + " 个 / " + ByteText::FormatBytes(bytes));
    // The number of missing files decides, not the version strings: with equal remote and local
    // versions, 3 missing files still lead to the question.
    if (count == 0) {
        Summarise("资源已是最新（version=" + local + "），无需下载。");
        RememberVersion(local);
        co_return;
    }
    // remote is only shown in the question; local is the version recorded after a successful
    // download.
    co_await AskAndDownloadRoutine(downloader, remote, local);
}

// An exception and a null result both end as a recorded failure and a null return, so the caller
// has a single case to test.
std::shared_ptr<Assets::ResourceDownloader> ResourceUpdateFlow::CreateDownloader(Assets::ResourcePackage& package) {
    std::shared_ptr<Assets::ResourceDownloader> downloader;
    try {
        downloader = package.CreateResourceDownloader(MaxConcurrency, RetryCount);
    } catch (const std::exception& e) {
        Fail(std::string("创建资源下载器失败：") + e.what());
        return nullptr;
    }
    if (!downloader) Fail(std::string("创建资源下载器失败：") + "返回 null");
    return downloader;
}

// Holds the downloader by shared_ptr, which keeps it alive across the dialog and the download.
Engine::Routine ResourceUpdateFlow::AskAndDownloadRoutine(std::shared_ptr<Assets::ResourceDownloader> downloader,
                                                          std::string remote, std::string local) {
    auto& state = UpdateFlowState();
    const int32_t count = downloader->TotalDownloadCount();
    const int64_t bytes = downloader->TotalDownloadBytes();
    // Stays true after a successful download too; only Reset clears it.
    state.hasPendingUpdate = true;
    Engine::Log::Info("[ResourceUpdate] 检测到待下载资源：" + std::to_string(count) + " 个文件，" + ByteText::FormatBytes(bytes));
    const auto config = ResourceServerConfig::Current();
    const bool emptyPackage = ResourceServerConfig::IsEmptyPackage();
    // An empty package overrides the config: with allowSkipResourceUpdate true and emptyPackage
    // true this is false, so the second button reads "退出" and a refusal requests the quit.
    const bool allowSkip = config->allowSkipResourceUpdate && !emptyPackage;
    if (config->allowSkipResourceUpdate && emptyPackage)
        Engine::Log::Warning("[ResourceUpdate] 本包为空包，allowSkipResourceUpdate 被忽略：跳过下载将无任何资源可加载。");

    bool start = false;
    co_await DialogRoutine("资源更新",
                           "检测到新版本 " + remote + "\n更新内容 " + std::to_string(count) + " 项，约 " +
                               ByteText::FormatBytes(bytes) + "。\n是否现在下载更新？",
                           "立即更新", allowSkip ? "稍后" : "退出", [&start](bool decision) { start = decision; });
    if (start) {
        state.stageWatch.Restart();
        co_await DownloadRoutine(downloader, local);
        Engine::Log::Info("[BootTiming] 下载阶段总耗时=" + ElapsedMs(UpdateFlowState().stageWatch) + "ms（上面 1~6 项都属于「检查」，不含本行）");
        co_return;
    }

    // Written directly, not through Summarise, because a refusal is logged as a warning.
    // hasFatalFailure stays false.
    state.lastSummary = allowSkip ? "用户选择稍后更新，本次跳过下载（资源可能不完整，仅测试环境应出现）。" : "用户放弃更新，退出游戏。";
    Engine::Log::Warning("[ResourceUpdate] " + state.lastSummary);
    if (!allowSkip) RequestQuit();
}

Engine::Routine ResourceUpdateFlow::DownloadRoutine(std::shared_ptr<Assets::ResourceDownloader> downloader,
                                                    std::string version) {
    // Both handlers capture this pointer by value, so the state lives as long as either of them
    // does.
    auto state = std::make_shared<DownloadState>();
    state->totalCount = downloader->TotalDownloadCount();
    state->totalBytes = downloader->TotalDownloadBytes();

    const auto progressId = downloader->AddProgressHandler([state](const Assets::DownloadProgress& p) {
        const float now = static_cast<float>(Engine::Time::UnscaledTime());
        // Throttled to one update per ProgressInterval; the one that reaches the total always shows.
        if (now - state->lastReportTime < ProgressInterval && p.currentCount < state->totalCount) return;
        // Updated only when a report is shown, so the gap counts from the last visible one. After
        // a report at 1.00 s, one at 1.05 s is dropped and one at 1.12 s is shown.
        state->lastReportTime = now;
        SetProgress(p.progress, "正在下载资源 " + ByteText::RoundHalfAway(p.progress * 100.0f) + "%（" +
                                    std::to_string(p.currentCount) + "/" + std::to_string(state->totalCount) + " 项，" +
                                    ByteText::FormatBytes(p.currentBytes) + " / " + ByteText::FormatBytes(state->totalBytes) + "）");
    });
    // Keeps only the latest file error. It is read only if the whole download fails, so an error
    // followed by overall success leaves just the warning.
    const auto errorId = downloader->AddErrorHandler([state](const Assets::DownloadError& e) {
        state->lastError = e.fileName + " -> " + e.error;
        Engine::Log::Warning("[ResourceUpdate] 下载失败(单文件)： " + state->lastError);
    });
    // Removes the handlers however the routine ends, also when it is abandoned while it waits.
    struct HandlerGuard {
        // The guard's own reference, so the downloader still exists when the destructor removes
        // the handlers.
        std::shared_ptr<Assets::ResourceDownloader> downloader;
        Engine::SubscriptionId progressId, errorId;
        ~HandlerGuard() {
            downloader->RemoveProgressHandler(progressId);
            downloader->RemoveErrorHandler(errorId);
        }
    } guard{downloader, progressId, errorId};

    SetProgress(0, "正在下载资源 0%（0/" + std::to_string(state->totalCount) + " 项，共 " + ByteText::FormatBytes(state->totalBytes) +
                       "）");
    // Started after both handlers are registered, so that no early notification is missed.
    downloader->BeginDownload();
    co_await downloader;

    if (downloader->Status() == Assets::OperationStatus::Succeeded) {
        UpdateFlowState().downloadSucceeded = true;
        UpdateFlowState().lastSummary = "资源下载完成：" + std::to_string(state->totalCount) + " 个文件，" + ByteText::FormatBytes(state->totalBytes) +
                          "（version=" + version + "）";
        Engine::Log::Info("[ResourceUpdate] " + UpdateFlowState().lastSummary);
        // Recorded on success only; a failed download leaves the earlier record in place.
        RememberVersion(version);
    } else {
        UpdateFlowState().downloadSucceeded = false;
        // Prefers the last file error because it names the file, as in "a.bundle -> timeout"; the
        // downloader's own error is used when no file reported one.
        Fail("资源下载失败：" + (!state->lastError.empty() ? state->lastError : downloader->Error()));
    }
}

}  // namespace Game::AOT
