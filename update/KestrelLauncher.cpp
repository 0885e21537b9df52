/*
 * Brings the resource package up in three awaited stages (initialise, request the version, load
 * the manifest) and keeps the outcome in one process-wide state that the static accessors read.
 * InitializeRoutine decides whether a run is needed, lets one run proceed at a time, tears the old
 * package down and then runs the stages, each of which starts only if the one before succeeded.
 * The version from the second stage goes to the remote service, so the manifest is addressed under
 * that version's directory. Hooks are reset before the new package is created and installed once
 * it is ready.
 */
#include "update/KestrelLauncher.h"

#include <cstdint>

#include "platform/assets/AssetPackageManager.h"
#include "platform/engine/Errors.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "update/ResourceServerConfig.h"
#include "update/detail/TrailingSlashes.h"

namespace Game::AOT {

namespace {

// The launcher's process-wide state. Main thread only.
struct LauncherStateData {
    std::shared_ptr<Assets::ResourcePackage> package;
    bool isReady = false;
    std::string lastError;
    std::string remoteVersion;
    std::string localVersion;
    bool isHostMode = false;
    std::shared_ptr<IResourceRuntimeHooks> hooks;
    std::vector<std::string> remoteUrls;
    KestrelLauncher::SpeedFloor speedFloor;
    // A run is under way. Set and cleared only by RunScope.
    bool starting = false;
    // The run that set `starting`, and whether the last run ended by being abandoned.
    uint64_t runId = 0;
    bool lastRunAbandoned = false;
    // Shared with the cache parameters of the package, so that the version can still be set after
    // initialisation; null in offline mode.
    std::shared_ptr<KestrelLauncher::PrefixRemoteService> remoteService;
};

// The object is built on first use and never replaced, so references handed out by the accessors
// stay bound to it; ResetForTests assigns new values into it.
LauncherStateData& LauncherState() {
    static LauncherStateData state;
    return state;
}

// Holds `starting` for one run. A run that comes back to InitializeRoutine calls End; a run whose
// routine is abandoned while it waits (the resource system's host is destroyed by a restart) has
// its frame destroyed instead, and then the scope marks the run abandoned, so that the next run is
// neither left waiting for ever nor mistaken for a finished one.
class RunScope final {
public:
    // Raising the id first makes any older scope that has yet to be destroyed stop matching.
    RunScope() : run(++LauncherState().runId) {
        LauncherState().starting = true;
        LauncherState().lastRunAbandoned = false;
    }
    // A copy's destructor would clear `starting` while the original run still goes on.
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;
    ~RunScope() { Clear(/*abandoned=*/true); }
    void End() { Clear(/*abandoned=*/false); }

private:
    void Clear(bool abandoned) {
        auto& state = LauncherState();
        // After End the flag is already clear, so the destructor does nothing and the run is not
        // marked abandoned. The id check keeps a late-destroyed frame of run 1 from clearing the
        // flag that run 2 holds.
        if (!state.starting || state.runId != run) return;
        state.starting = false;
        state.lastRunAbandoned = abandoned;
    }
    const uint64_t run;
};

std::string Join(const std::vector<std::string>& items, std::string_view separator) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) out += separator;
        out += items[i];
    }
    return out;
}

// A null operation counts as failed. That is the caller's view of a stage whose start threw before
// its pointer was assigned.
bool Succeeded(const std::shared_ptr<Assets::PackageOperation>& operation) {
    return operation && operation->Status() == Assets::OperationStatus::Succeeded;
}

}  // namespace

// One package stage: its name in LastError() and the start of its "[BootTiming]" line.
struct KestrelLauncher::Stage {
    std::string_view name;
    std::string_view timingLine;
};

namespace {

constexpr std::string_view InitializeTiming = "[BootTiming] 1/6 InitializePackage（扫沙盒 + 逐 bundle 校验 + 内置 catalog）=";
constexpr std::string_view VersionTiming = "[BootTiming] 2/6 RequestPackageVersion（网络，URL 带时间戳必回源）=";
constexpr std::string_view ManifestTiming = "[BootTiming] 3/6 LoadPackageManifest（沙盒无该版本才下载清单）=";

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
    // The version file has to be found before any version is known, so it lies directly under the
    // root. With root "R/" and version "1.2", "a.bundle" becomes "R/1.2/a.bundle", but the version
    // file stays "R/GameRes.version".
    const std::string prefix = (!version || version->empty() || IsVersionFile(fileName)) ? "" : *version + "/";
    std::vector<std::string> urls;
    urls.reserve(roots.size());
    for (const auto& root : roots) urls.push_back(std::string(detail::TrimTrailingSlashes(root)) + "/" + prefix + fileName);
    return urls;
}

// Accessors ----------------------------------------------------------------------------------

const std::shared_ptr<Assets::ResourcePackage>& KestrelLauncher::Package() { return LauncherState().package; }
bool KestrelLauncher::IsReady() { return LauncherState().isReady; }
const std::string& KestrelLauncher::LastError() { return LauncherState().lastError; }
const std::string& KestrelLauncher::RemoteVersion() { return LauncherState().remoteVersion; }
const std::string& KestrelLauncher::LocalVersion() { return LauncherState().localVersion; }
bool KestrelLauncher::IsHostMode() { return LauncherState().isHostMode; }
const std::shared_ptr<IResourceRuntimeHooks>& KestrelLauncher::Hooks() { return LauncherState().hooks; }
std::vector<std::string>& KestrelLauncher::RemoteUrls() { return LauncherState().remoteUrls; }
KestrelLauncher::SpeedFloor& KestrelLauncher::DownloadSpeedFloor() { return LauncherState().speedFloor; }

void KestrelLauncher::SetHooks(std::shared_ptr<IResourceRuntimeHooks> hooks) {
    LauncherState().hooks = std::move(hooks);
    // Hooks that arrive after a successful run would otherwise miss Install, which
    // InitializeRoutine calls only at the end of such a run.
    if (LauncherState().hooks && LauncherState().isReady) InstallHooks();
}

void KestrelLauncher::ResetForTests() {
    Assets::AssetPackageManager::Destroy();
    // The run counter goes back to 0 too, so a scope left over from before could match a later
    // run's id; hence no run may be under way here.
    LauncherState() = LauncherStateData{};
}

// Hooks are game code: an error from them is logged, and the launcher's state stays as it is, so
// a faulty hook can neither leave `starting` set nor stop the resource system from settling.
void KestrelLauncher::InstallHooks() {
    if (!LauncherState().hooks) return;
    try {
        LauncherState().hooks->Install();
    } catch (const std::exception& e) {
        Engine::Log::Error("[KestrelLauncher] IResourceRuntimeHooks.Install 失败: " + Engine::ErrorText(e));
    }
}

void KestrelLauncher::ResetHooks() {
    if (!LauncherState().hooks) return;
    try {
        LauncherState().hooks->Reset();
    } catch (const std::exception& e) {
        Engine::Log::Error("[KestrelLauncher] IResourceRuntimeHooks.Reset 失败: " + Engine::ErrorText(e));
    }
}

// Initialisation -----------------------------------------------------------------------------

std::vector<std::string> KestrelLauncher::ResolveRemoteUrls() {
    // Explicit roots replace the policy's list as a whole; the two are never merged.
    if (!LauncherState().remoteUrls.empty()) return LauncherState().remoteUrls;
    return ResourceServerConfig::Current()->cdnUrls;
}

// Called inside the first stage's start callback, so an exception from here is recorded as a
// creation failure of that stage. It also settles isHostMode, which the version request reads
// later.
Assets::InitializeParameters KestrelLauncher::CreateInitializeOptions() {
    auto& state = LauncherState();
    state.isHostMode = false;
    std::vector<std::string> roots = ResolveRemoteUrls();
    if (!roots.empty()) {
        state.isHostMode = true;
        Engine::Log::Info("[KestrelLauncher] host play mode. remote=" + Join(roots, ","));
        // Each run gets a new service without a version, so no directory of an earlier run leaks
        // into its addresses. The roots are moved from here, so they must be logged before.
        state.remoteService = std::make_shared<PrefixRemoteService>(std::move(roots));
        Assets::CacheFileSystemParameters cache;
        cache.remoteServices = state.remoteService;
        cache.fileVerifyMaxConcurrency = VerifyMaxConcurrency;
        cache.fileVerifyLevel = Assets::FileVerifyLevel::Low;
        cache.speedFloorBytesPerSecond = state.speedFloor.bytesPerSecond;
        cache.speedFloorSeconds = state.speedFloor.seconds;
        cache.verifyBeforeUsePrefixes.assign(VerifyBeforeUsePrefixes.begin(), VerifyBeforeUsePrefixes.end());
        return Assets::InitializeParameters::Host({}, std::move(cache));
    }
    Engine::Log::Info("[KestrelLauncher] offline play mode (no remote url configured).");
    return Assets::InitializeParameters::Offline();
}

// For an operation that ran and ended without success, giving for example "InitializePackage
// failed: " and the operation's error.
void KestrelLauncher::FailStage(std::string_view stage, std::string_view error) {
    LauncherState().lastError = std::string(stage) + " failed: " + std::string(error);
    Engine::Log::Error("[KestrelLauncher] " + LauncherState().lastError);
}

// For an exception thrown while the operation was being started, when there is no operation to ask
// for an error.
void KestrelLauncher::FailStart(std::string_view stage, const std::exception& error) {
    LauncherState().lastError = std::string(stage) + " 创建阶段 异常：" + Engine::ErrorText(error);
    Engine::Log::Error("[KestrelLauncher] " + LauncherState().lastError);
}

bool KestrelLauncher::IsRunNeeded() {
    auto& state = LauncherState();
    // The manager can be destroyed outside the launcher; clearing the flag here also corrects what
    // IsReady() reports from then on.
    if (!Assets::AssetPackageManager::IsInitialized()) state.isReady = false;
    return !(state.isReady && state.package && state.package->IsValid());
}

// Only results are cleared. Hooks, remoteUrls and speedFloor are configuration and survive, and
// isHostMode is set anew by CreateInitializeOptions.
void KestrelLauncher::BeginRun() {
    // The old package goes with the manager, so the launcher cannot stay "ready" during or after
    // this run unless the run succeeds.
    auto& state = LauncherState();
    state.isReady = false;
    state.lastError.clear();
    state.remoteVersion.clear();
    state.localVersion.clear();
    if (Assets::AssetPackageManager::IsInitialized()) Assets::AssetPackageManager::Destroy();
    // Comes after the manager is destroyed, as the hooks' contract promises, and before the first
    // stage creates a new package.
    ResetHooks();
    state.package.reset();
    state.remoteService.reset();
}

// The stage and the callback are taken by value because the coroutine's frame must own them across
// suspension. The callback's captured references stay valid because the calling routine is
// suspended in its co_await meanwhile.
Engine::Routine KestrelLauncher::RunStageRoutine(Stage stage, std::function<std::shared_ptr<Assets::PackageOperation>()> start) {
    const Engine::Stopwatch watch = Engine::Stopwatch::StartNew();
    std::shared_ptr<Assets::PackageOperation> operation;
    try {
        operation = start();
    } catch (const std::exception& e) {
        FailStart(stage.name, e);
        co_return;
    }
    co_await operation;
    // The time covers both starting and waiting, and is logged for a failed operation too; a start
    // that throws returns earlier without this line.
    Engine::Log::Info(std::string(stage.timingLine) + std::to_string(watch.ElapsedMilliseconds()) + "ms");
    if (!Succeeded(operation)) FailStage(stage.name, operation->Error());
}

Engine::Routine KestrelLauncher::RunPackageStagesRoutine() {
    auto& state = LauncherState();

    std::shared_ptr<Assets::InitializePackageOperation> initialize;
    co_await RunStageRoutine({"InitializePackage", InitializeTiming}, [&] {
        Assets::AssetPackageManager::Initialize();
        // Stored before InitializeAsync is called, so Package() still returns the handle if
        // initialisation throws or fails.
        LauncherState().package = Assets::AssetPackageManager::CreatePackage(PackageName);
        initialize = LauncherState().package->InitializeAsync(CreateInitializeOptions());
        return initialize;
    });
    if (!Succeeded(initialize)) co_return;

    std::shared_ptr<Assets::RequestPackageVersionOperation> versionRequest;
    co_await RunStageRoutine({"RequestPackageVersion", VersionTiming}, [&] {
        versionRequest = LauncherState().package->RequestPackageVersionAsync(LauncherState().isHostMode, VersionTimeout);
        return versionRequest;
    });
    if (!Succeeded(versionRequest)) co_return;

    const std::string version = versionRequest->PackageVersion();
    // Must happen before the manifest stage, because GetRemoteUrls adds the version directory only
    // once the version is set.
    if (state.remoteService) {
        state.remoteService->SetVersion(version);
        Engine::Log::Info("[KestrelLauncher] CDN 远端版本目录 = " + version);
    }

    std::shared_ptr<Assets::LoadPackageManifestOperation> manifestLoad;
    co_await RunStageRoutine({"LoadPackageManifest", ManifestTiming}, [&] {
        manifestLoad = LauncherState().package->LoadPackageManifestAsync(version, ManifestTimeout);
        return manifestLoad;
    });
    if (!Succeeded(manifestLoad)) co_return;

    // The results are published together after the last stage, so a manifest failure leaves both
    // version strings empty even though the version was received.
    state.remoteVersion = version;
    state.localVersion = state.package->GetPackageVersion();
    state.isReady = true;
}

Engine::Routine KestrelLauncher::InitializeRoutine() {
    // Loops because the situation must be judged again after an abandoned run: when several
    // callers wait, the first to resume takes over and the others go on waiting for it.
    for (;;) {
        if (!IsRunNeeded()) co_return;
        if (!LauncherState().starting) break;
        // Another run is under way: wait for it and leave its outcome alone. Only when that run
        // was abandoned half-way (its routine ended with its component) does this one take over.
        while (LauncherState().starting) co_await Engine::NextFrame{};
        if (!LauncherState().lastRunAbandoned) co_return;
    }

    // There is no suspension between leaving the loop and this line, so no second run can slip in
    // on the main thread.
    RunScope run;
    BeginRun();
    co_await RunPackageStagesRoutine();
    // Called for failed runs as well: they count as finished, so waiting callers return and read
    // the error instead of starting over. It precedes InstallHooks, so hook code already sees the
    // run as over.
    run.End();

    const auto& state = LauncherState();
    if (!state.isReady) co_return;
    InstallHooks();
    Engine::Log::Info("[KestrelLauncher] ready. package=GameRes version=" + state.localVersion +
                      " remoteVersion=" + state.remoteVersion + " mode=" + (state.isHostMode ? "HostPlayMode" : "LocalPlayMode"));
}

}  // namespace Game::AOT
