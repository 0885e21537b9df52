#pragma once
// ResourceUpdateFlow: brings the ready resource package up to date, once per resource start-up.
//
// RunRoutine runs three stages in every case: the remote policy (ResourceServerConfig::
// FetchRemoteRoutine), the app version gate (the "版本过低" dialog; a forced update requests the
// quit), and the download check: it asks the package manager which files of the active manifest
// the device lacks, asks the user ("资源更新"), downloads them with throttled progress on the boot
// screen and records the version in the preference "ResourceUpdate.LastVersion".
//
//   co_await ResourceUpdateFlow::RunRoutine();
//   if (ResourceUpdateFlow::HasFatalFailure()) Retry(ResourceUpdateFlow::FailureReason());
//
// Outcomes are flags and a summary line, never errors. A declined download is not a fatal
// failure (with skip not allowed it requests the quit instead). Dialogs and progress go through
// the boot screen that BootScreenSource finds (update/IBootScreen.h, implemented by the boot
// component); without one every question is answered false.
//
// Main thread only: the download notifications arrive on the main thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/Routine.h"
#include "update/IBootScreen.h"

namespace Assets {
class ResourceDownloader;
class ResourcePackage;
}  // namespace Assets

namespace Game::AOT {

class ResourceUpdateFlow final {
public:
    ResourceUpdateFlow() = delete;

    static constexpr int MaxConcurrency = 8;        // files downloaded at once
    static constexpr int RetryCount = 3;            // retries of a failed file
    static constexpr float ProgressInterval = 0.1f; // seconds of unscaled time between updates
    static constexpr const char* LastVersionPrefsKey = "ResourceUpdate.LastVersion";

    // Finds the boot screen each time the flow shows progress or a dialog: the current screen, or
    // null when there is none. The boot component installs it when it wakes; empty at first use.
    // Reset leaves it alone.
    static inline std::function<IBootScreen*()> BootScreenSource;

    // Back to the first-use values (DownloadSucceeded true, everything else false or empty); for
    // every new resource start-up, tests and hosts that boot twice.
    static void Reset();
    // The whole flow; ends normally whatever the outcome.
    [[nodiscard]] static Engine::Routine RunRoutine();

    // The download check did not run: no CDN, or the package is not in host mode.
    static bool WasSkipped();
    // The check found files to download.
    static bool HasPendingUpdate();
    // False only after a download that ended unsuccessfully.
    static bool DownloadSucceeded();
    // A failure the boot treats as a failed resource stage.
    static bool HasFatalFailure();
    // The reason given with the fatal failure; empty otherwise.
    static const std::string& FailureReason();
    // One line describing the outcome.
    static const std::string& LastSummary();

private:
    [[nodiscard]] static Engine::Routine CheckAppVersionRoutine();
    [[nodiscard]] static Engine::Routine CheckAndDownloadRoutine();
    // The downloader of every file the package lacks; null, with the flow failed, when it cannot
    // be created.
    static std::shared_ptr<Assets::ResourceDownloader> CreateDownloader(Assets::ResourcePackage& package);
    // The "资源更新" question for a non-empty download, then the download or the refusal.
    [[nodiscard]] static Engine::Routine AskAndDownloadRoutine(std::shared_ptr<Assets::ResourceDownloader> downloader,
                                                               std::string remote, std::string local);
    [[nodiscard]] static Engine::Routine DownloadRoutine(std::shared_ptr<Assets::ResourceDownloader> downloader,
                                                         std::string version);
    [[nodiscard]] static Engine::Routine DialogRoutine(std::string title, std::string content, std::string confirmText,
                                                       std::string cancelText, std::function<void(bool)> onDecision);
    static void Fail(const std::string& reason);
    static void Summarise(const std::string& summary);
    static void SetProgress(float progress, const std::string& message);
    static void OpenAppStore();
    static void RequestQuit();
    static IBootScreen* BootScreen();
    static void RememberVersion(const std::string& version);
};

}  // namespace Game::AOT
