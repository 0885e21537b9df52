#pragma once
// Everything a ResourcePackage owns, shared with its worker threads. Fields marked "main" are
// touched on the main thread only; the rest are immutable after initialisation or synchronised.
// Internal to platform/assets.

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/assets/PackageManifest.h"
#include "platform/assets/PackageOperation.h"
#include "platform/assets/PlayModeParameters.h"
#include "platform/assets/detail/CacheStore.h"
#include "platform/assets/detail/Http.h"

namespace Assets::detail {

class DownloadJob;

// Completes operations on behalf of the package (PackageOperation's completion is protected).
struct OperationAccess {
    static void SetProcessing(PackageOperation& op) { op.SetProcessing(); }
    static void Succeed(PackageOperation& op) { op.Succeed(); }
    static void Fail(PackageOperation& op, std::string error) { op.Fail(std::move(error)); }
};

// The built-in copy of one version, read at initialisation and immutable afterwards.
struct BuiltinPackage {
    std::string root;
    std::string publicKey;  // PEM
    std::optional<std::string> version;
    std::shared_ptr<const PackageManifest> manifest;
    std::unordered_map<std::string, std::string> pathByKey;  // cache key -> file path
};

// Threads for one-shot background work (initialisation, version and manifest requests), joined
// when the package is invalidated so no worker outlives the data it reads. Run throws
// std::system_error when no thread can be started (and then leaves nothing running).
class BackgroundThreads final {
public:
    void Run(std::function<void()> work);
    void JoinAll();
    ~BackgroundThreads() { JoinAll(); }

private:
    struct Worker {
        std::jthread thread;  // joins on destruction, so no path out leaves a joinable thread behind
        std::shared_ptr<std::atomic<bool>> finished;
    };
    std::mutex mutex_;
    std::vector<Worker> workers_;
};

struct PackageState {
    explicit PackageState(std::string packageName) : name(std::move(packageName)) {}

    const std::string name;
    std::atomic<bool> valid{true};      // false after Invalidate
    std::atomic<bool> cancelled{false}; // stops every transfer and scan of the package

    // main
    bool initializing = false;
    bool initialized = false;
    PlayMode mode = PlayMode::Offline;
    CacheFileSystemParameters cacheParameters;
    std::shared_ptr<const BuiltinPackage> builtin;  // set by a successful initialisation
    std::shared_ptr<CacheStore> cache;              // host mode only
    std::shared_ptr<const PackageManifest> active;
    // Bumped on the main thread whenever another manifest becomes active, read by the download
    // workers before they prune: a job whose manifest is no longer the active one keeps its hands
    // off the cache (relaxed is enough: a prune that races a switch only costs a download).
    std::atomic<uint64_t> activeGeneration{0};
    std::vector<std::weak_ptr<PackageOperation>> pending;
    std::vector<std::weak_ptr<DownloadJob>> jobs;

    BackgroundThreads background;

    TransferSettings Transfer() const {
        TransferSettings settings;
        settings.connectTimeoutSeconds = cacheParameters.connectTimeoutSeconds;
        settings.speedFloorBytesPerSecond = cacheParameters.speedFloorBytesPerSecond;
        settings.speedFloorSeconds = cacheParameters.speedFloorSeconds;
        settings.packageCancelled = &cancelled;
        return settings;
    }
    // Any thread: drops from the cache what `kept` (the version in use) does not reference, see
    // CacheStore::Prune, and logs what went. Host mode only.
    void PruneCache(const PackageManifest& kept);
    // main: remembers an operation so Invalidate can fail it.
    void Track(const std::shared_ptr<PackageOperation>& op);
    // main: stops everything and fails what is still waiting.
    void Invalidate();
};

}  // namespace Assets::detail
