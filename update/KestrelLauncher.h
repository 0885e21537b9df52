#pragma once
// KestrelLauncher: brings the single resource package "GameRes" from nothing to ready.
//
// InitializeRoutine starts the asset-package manager, creates the package, initialises it in host
// mode when CDN roots are configured (RemoteUrls, else the launch policy's cdnUrls) or offline
// otherwise, requests the package version and loads that version's signed manifest. Afterwards
// the rest of the start-up reads Package(), IsReady(), IsHostMode(), RemoteVersion() and
// LocalVersion().
//
//   co_await KestrelLauncher::InitializeRoutine();
//   if (!KestrelLauncher::IsReady()) Report(KestrelLauncher::LastError());
//
// Things a caller could get wrong:
// - A run after a ready one ends at once while the package stays valid; a run after a failure
//   destroys the package manager (every earlier package and asset handle) and starts over.
// - Two runs started together: the later one waits frame by frame for the first and then ends
//   without initialising anything; read IsReady() afterwards, not its own outcome.
// - Failures are never thrown: they end the routine normally with LastError() naming the stage.
//
// CDN layout: "<root>/GameRes.version", and every other file under "<root>/<version>/".
// Main thread only; the package manager does its I/O on threads of its own.

#include <array>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/IRemoteServices.h"
#include "platform/assets/PackageOperation.h"
#include "platform/assets/PlayModeParameters.h"
#include "platform/assets/ResourcePackage.h"
#include "platform/engine/Routine.h"
#include "update/IResourceRuntimeHooks.h"

namespace Game::AOT {

class KestrelLauncher final {
public:
    KestrelLauncher() = delete;

    static constexpr std::string_view PackageName = "GameRes";
    static constexpr std::string_view VersionFileName = "GameRes.version";
    static constexpr int VersionTimeout = 60;       // seconds
    static constexpr int ManifestTimeout = 60;      // seconds
    static constexpr int VerifyMaxConcurrency = 32; // cached files verified at the same time

    // The remote-address service the package manager asks where each file lies: every root in
    // order, with the version directory in between once the version is known (never for the
    // version file itself).
    class PrefixRemoteService final : public Assets::IRemoteServices {
    public:
        explicit PrefixRemoteService(std::vector<std::string> roots);
        // An empty version means "no version directory".
        void SetVersion(const std::string& packageVersion);
        const std::optional<std::string>& Version() const { return version; }
        // "<root without trailing '/'>/<version>/<fileName>" per root, in the roots' order.
        std::vector<std::string> GetRemoteUrls(const std::string& fileName) override;

    private:
        static bool IsVersionFile(const std::string& fileName);
        const std::vector<std::string> roots;
        std::optional<std::string> version;
    };

    // (Re)initialises the package; see the header comment.
    [[nodiscard]] static Engine::Routine InitializeRoutine();

    // The package handle; set as soon as it is created, kept after a failure. May be null.
    static const std::shared_ptr<Assets::ResourcePackage>& Package();
    static bool IsReady();
    static const std::string& LastError();
    // The version the version request returned ("" before).
    static const std::string& RemoteVersion();
    // The version of the manifest the package has active ("" before).
    static const std::string& LocalVersion();
    static bool IsHostMode();

    static const std::shared_ptr<IResourceRuntimeHooks>& Hooks();
    // Stores the hooks; when present and the launcher is ready, calls Install() at once.
    static void SetHooks(std::shared_ptr<IResourceRuntimeHooks> hooks);

    // When non-empty, replaces the launch policy's CDN roots (entries are used as given, only
    // their trailing "/" are dropped when addresses are formed).
    static std::vector<std::string>& RemoteUrls();

    // The speed floor of the package's downloads (see Assets::CacheFileSystemParameters): slower
    // than bytesPerSecond for seconds in a row fails the transfer, which then moves to the next
    // root. Read at each initialisation; writable like RemoteUrls, for hosts and tests that need
    // short limits (a drip test with a 2 s window).
    struct SpeedFloor {
        int bytesPerSecond = 4096;
        int seconds = 30;
    };
    static SpeedFloor& DownloadSpeedFloor();

    // Package addresses whose cached files are checked at full strength (size and SHA-256) every
    // boot before use, whatever the cheap start-up check found: the hot-update code and the
    // tables and language files beside it. A damaged one is downloaded again in that boot, so a
    // session never runs older code or texts in place of the current ones.
    static constexpr std::array<std::string_view, 2> VerifyBeforeUsePrefixes = {"Assets/GameRes/hotfix/",
                                                                                "Assets/GameRes/config/"};

    // Destroys the package manager (every package and asset handle) and puts the launcher back to
    // its first-use state: no package, not ready, no hooks, no RemoteUrls, the default speed
    // floor. For tests and hosts that boot twice in one process; never while a run is under way.
    static void ResetForTests();

private:
    struct Stage;

    static std::vector<std::string> ResolveRemoteUrls();
    static Assets::InitializeParameters CreateInitializeOptions();
    // False when the launcher is ready with a valid package (a destroyed manager clears ready).
    static bool IsRunNeeded();
    // Clears the outcome of the last run and tears the old package down.
    static void BeginRun();
    // The three package stages; ready is set only when all three succeed.
    [[nodiscard]] static Engine::Routine RunPackageStagesRoutine();
    // One stage: starts the operation with `start` (a throw fails the stage as "<name> 创建阶段"),
    // waits for it, logs its "[BootTiming]" line and records a failure in LastError(). The caller
    // reads the outcome from the operation it started.
    [[nodiscard]] static Engine::Routine RunStageRoutine(
        Stage stage, std::function<std::shared_ptr<Assets::PackageOperation>()> start);
    static void FailStage(std::string_view stage, std::string_view error);
    static void FailStart(std::string_view stage, const std::exception& error);
    static void InstallHooks();
    static void ResetHooks();
};

}  // namespace Game::AOT
