#include "update/KestrelLauncher.h"

#include "platform/assets/AssetPackageManager.h"
#include "platform/engine/Errors.h"
#include "platform/engine/Log.h"
#include "update/ResourceServerConfig.h"
#include "update/detail/KestrelLauncherState.h"
#include "update/detail/Text.h"

namespace Game::AOT {

namespace detail {

KestrelLauncherState& LauncherState() {
    static KestrelLauncherState state;
    return state;
}

void KestrelLauncherAccess::Reset() {
    Assets::AssetPackageManager::Destroy();
    LauncherState() = KestrelLauncherState{};
}

}  // namespace detail

namespace {

detail::KestrelLauncherState& S() { return detail::LauncherState(); }

std::string Join(const std::vector<std::string>& items, std::string_view separator) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) out += separator;
        out += items[i];
    }
    return out;
}

}  // namespace

// PrefixRemoteService ------------------------------------------------------------------------

KestrelLauncher::PrefixRemoteService::PrefixRemoteService(std::vector<std::string> roots) : roots(std::move(roots)) {}

void KestrelLauncher::PrefixRemoteService::SetVersion(const std::string& packageVersion) {
    if (packageVersion.empty()) version.reset();
    else version = packageVersion;
}

bool KestrelLauncher::PrefixRemoteService::IsVersionFile(const std::string& fileName) {
    return fileName == VersionFileName;
}

std::vector<std::string> KestrelLauncher::PrefixRemoteService::GetRemoteUrls(const std::string& fileName) {
    const std::string prefix = (!version || version->empty() || IsVersionFile(fileName)) ? "" : *version + "/";
    std::vector<std::string> urls;
    urls.reserve(roots.size());
    for (const auto& root : roots) urls.push_back(std::string(detail::TrimTrailingSlashes(root)) + "/" + prefix + fileName);
    return urls;
}

// Accessors ----------------------------------------------------------------------------------

const std::shared_ptr<Assets::ResourcePackage>& KestrelLauncher::Package() { return S().package; }
bool KestrelLauncher::IsReady() { return S().isReady; }
const std::string& KestrelLauncher::LastError() { return S().lastError; }
const std::string& KestrelLauncher::RemoteVersion() { return S().remoteVersion; }
const std::string& KestrelLauncher::LocalVersion() { return S().localVersion; }
bool KestrelLauncher::IsHostMode() { return S().isHostMode; }
const std::shared_ptr<IResourceRuntimeHooks>& KestrelLauncher::Hooks() { return S().hooks; }
std::vector<std::string>& KestrelLauncher::RemoteUrls() { return S().remoteUrls; }

void KestrelLauncher::SetHooks(std::shared_ptr<IResourceRuntimeHooks> hooks) {
    S().hooks = std::move(hooks);
    if (S().hooks && S().isReady) InstallHooks();
}

// Hooks are game code: an error from them is logged, and the launcher's state stays as it is, so
// a faulty hook can neither leave `starting` set nor stop the resource system from settling.
void KestrelLauncher::InstallHooks() {
    if (!S().hooks) return;
    try {
        S().hooks->Install();
    } catch (const std::exception& e) {
        Engine::Log::Error("[KestrelLauncher] IResourceRuntimeHooks.Install 失败: " + Engine::ErrorText(e));
    }
}

void KestrelLauncher::ResetHooks() {
    if (!S().hooks) return;
    try {
        S().hooks->Reset();
    } catch (const std::exception& e) {
        Engine::Log::Error("[KestrelLauncher] IResourceRuntimeHooks.Reset 失败: " + Engine::ErrorText(e));
    }
}

// Initialisation -----------------------------------------------------------------------------

std::vector<std::string> KestrelLauncher::ResolveRemoteUrls() {
    if (!S().remoteUrls.empty()) return S().remoteUrls;
    return ResourceServerConfig::Current()->cdnUrls;
}

Assets::InitializeParameters KestrelLauncher::CreateInitializeOptions() {
    S().isHostMode = false;
    std::vector<std::string> roots = ResolveRemoteUrls();
    if (!roots.empty()) {
        S().isHostMode = true;
        Engine::Log::Info("[KestrelLauncher] host play mode. remote=" + Join(roots, ","));
        S().remoteService = std::make_shared<PrefixRemoteService>(std::move(roots));
        Assets::CacheFileSystemParameters cache;
        cache.remoteServices = S().remoteService;
        cache.fileVerifyMaxConcurrency = VerifyMaxConcurrency;
        cache.fileVerifyLevel = Assets::FileVerifyLevel::Low;
        return Assets::InitializeParameters::Host({}, std::move(cache));
    }
    Engine::Log::Info("[KestrelLauncher] offline play mode (no remote url configured).");
    return Assets::InitializeParameters::Offline();
}

bool KestrelLauncher::CheckStage(std::string_view stage, const Assets::PackageOperation& operation) {
    if (operation.Status() == Assets::OperationStatus::Succeeded) return true;
    S().lastError = std::string(stage) + " failed: " + operation.Error();
    Engine::Log::Error("[KestrelLauncher] " + S().lastError);
    return false;
}

void KestrelLauncher::Fail(std::string_view stage, const std::exception* error) {
    S().lastError = std::string(stage) + " 异常：" + (error ? Engine::ErrorText(*error) : std::string());
    Engine::Log::Error("[KestrelLauncher] " + S().lastError);
}

Engine::Routine KestrelLauncher::InitializeRoutine() {
    auto& s = S();
    for (;;) {
        if (!Assets::AssetPackageManager::IsInitialized()) s.isReady = false;
        if (s.isReady && s.package && s.package->IsValid()) co_return;
        if (!s.starting) break;
        // Another run is under way: wait for it and leave its outcome alone. Only when that run
        // was abandoned half-way (its routine ended with its component) does this one take over.
        while (S().starting) co_await Engine::NextFrame{};
        if (!S().lastRunAbandoned) co_return;
    }

    s.starting = true;
    s.lastRunAbandoned = false;
    // The routine may be abandoned while it waits (the resource system's host is destroyed by a
    // restart): its frame is destroyed then, and this guard clears `starting` so that the next
    // run is neither left waiting for ever nor mistaken for a finished one. Every normal end
    // clears `starting` itself first.
    struct StartingGuard {
        uint64_t run;
        ~StartingGuard() {
            if (S().starting && S().runId == run) {
                S().starting = false;
                S().lastRunAbandoned = true;
            }
        }
    } startingGuard{++s.runId};
    // The old package goes with the manager below, so the launcher cannot stay "ready" during or
    // after this run unless the run succeeds.
    s.isReady = false;
    s.lastError.clear();
    s.remoteVersion.clear();
    s.localVersion.clear();
    if (Assets::AssetPackageManager::IsInitialized()) Assets::AssetPackageManager::Destroy();
    ResetHooks();
    s.package.reset();
    s.remoteService.reset();
    s.stageWatch.Restart();

    std::shared_ptr<Assets::InitializePackageOperation> initialize;
    try {
        Assets::AssetPackageManager::Initialize();
        s.package = Assets::AssetPackageManager::CreatePackage(PackageName);
        initialize = s.package->InitializeAsync(CreateInitializeOptions());
    } catch (const std::exception& e) {
        Fail("InitializePackage 创建阶段", &e);
        s.starting = false;
        co_return;
    }
    co_await initialize;
    Engine::Log::Info("[BootTiming] 1/6 InitializePackage（扫沙盒 + 逐 bundle 校验 + 内置 catalog）=" +
                      std::to_string(s.stageWatch.ElapsedMilliseconds()) + "ms");
    if (!CheckStage("InitializePackage", *initialize)) {
        s.starting = false;
        co_return;
    }

    s.stageWatch.Restart();
    std::shared_ptr<Assets::RequestPackageVersionOperation> versionRequest;
    try {
        versionRequest = s.package->RequestPackageVersionAsync(s.isHostMode, VersionTimeout);
    } catch (const std::exception& e) {
        Fail("RequestPackageVersion 创建阶段", &e);
        s.starting = false;
        co_return;
    }
    co_await versionRequest;
    Engine::Log::Info("[BootTiming] 2/6 RequestPackageVersion（网络，URL 带时间戳必回源）=" +
                      std::to_string(s.stageWatch.ElapsedMilliseconds()) + "ms");
    if (!CheckStage("RequestPackageVersion", *versionRequest)) {
        s.starting = false;
        co_return;
    }

    const std::string version = versionRequest->PackageVersion();
    if (s.remoteService) {
        s.remoteService->SetVersion(version);
        Engine::Log::Info("[KestrelLauncher] CDN 远端版本目录 = " + version);
    }

    s.stageWatch.Restart();
    std::shared_ptr<Assets::LoadPackageManifestOperation> manifestLoad;
    try {
        manifestLoad = s.package->LoadPackageManifestAsync(version, ManifestTimeout);
    } catch (const std::exception& e) {
        Fail("LoadPackageManifest 创建阶段", &e);
        s.starting = false;
        co_return;
    }
    co_await manifestLoad;
    Engine::Log::Info("[BootTiming] 3/6 LoadPackageManifest（沙盒无该版本才下载清单）=" +
                      std::to_string(s.stageWatch.ElapsedMilliseconds()) + "ms");
    if (!CheckStage("LoadPackageManifest", *manifestLoad)) {
        s.starting = false;
        co_return;
    }

    s.remoteVersion = version;
    s.localVersion = s.package->GetPackageVersion();
    s.isReady = true;
    s.starting = false;
    InstallHooks();
    Engine::Log::Info("[KestrelLauncher] ready. package=GameRes version=" + s.localVersion +
                      " remoteVersion=" + s.remoteVersion + " mode=" + (s.isHostMode ? "HostPlayMode" : "LocalPlayMode"));
}

}  // namespace Game::AOT
