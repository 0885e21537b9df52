#pragma once
// The worker side of a ResourceDownloader: up to `concurrency` threads, each with its own
// libcurl handle, take files from a shared list. Each thread streams its file into a
// temporary file while hashing it, so hashing and writing spread over the threads; a file is
// renamed into the cache only when size and SHA-256 match.
//
// Hand-off to the main thread: workers only touch atomics, the cache index (locked) and their
// own files; every notification is a closure posted with Engine::MainThread::Post that holds a
// weak reference to the downloader, so a downloader released meanwhile is simply not notified.
// Internal to platform/assets.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/assets/ManifestEntry.h"
#include "platform/assets/detail/PackageState.h"

namespace Assets {
class ResourceDownloader;
class IRemoteServices;
}

namespace Assets::detail {

struct DownloadFile {
    ManifestEntry entry;
    std::vector<std::string> urls;
};

struct DownloadJob {
    DownloadJob(std::shared_ptr<PackageState> package, std::vector<ManifestEntry> entries, int concurrency,
                int retryCount);
    ~DownloadJob();

    // main: resolves the addresses of every file and starts the threads.
    void Start(const std::weak_ptr<ResourceDownloader>& owner, IRemoteServices& remote);
    // Raises the cancel flag and joins the threads (returns within about a second).
    void Stop();
    bool Started() const { return started_; }
    std::shared_ptr<IRemoteServices> Remote() const { return package_->cacheParameters.remoteServices; }

    std::atomic<bool> cancel{false};
    std::atomic<int32_t> doneCount{0};
    std::atomic<int64_t> bytes{0};

private:
    void Worker();
    // One try of one address. True when the file entered the cache, or (`queued`) was verified
    // and waits for the batch flush of CommitPending.
    bool TryOnce(CurlEasy& easy, const DownloadFile& file, const std::string& url, std::string& error, bool& queued);
    void Credit(int64_t delta);
    void PostProgress();
    void PostError(const std::string& fileName, const std::string& error);
    void WorkerDone();
    void CommitPending();
    bool Commit(const std::string& partPath, const std::string& finalPath, uint64_t size, std::string& error);

    std::shared_ptr<PackageState> package_;
    std::shared_ptr<CacheStore> cache_;
    std::vector<DownloadFile> files_;
    int concurrency_;
    int retryCount_;
    bool syncWrites_;
    TransferSettings settings_;
    std::weak_ptr<ResourceDownloader> owner_;

    bool started_ = false;
    std::atomic<size_t> next_{0};
    std::atomic<int> failed_{0};
    std::atomic<int> running_{0};
    std::atomic<bool> progressPending_{false};
    std::mutex errorMutex_;
    std::string lastError_;
    std::vector<std::thread> threads_;

    // Verified files of one worker waiting for the batch flush. thread_local because each worker
    // thread commits its own batch.
    struct PendingCommit {
        std::string partPath, finalPath, key, fileName;
        uint64_t size;
    };
    static constexpr size_t CommitBatchFiles = 64;
    static constexpr uint64_t CommitBatchBytes = 64ull << 20;
    static thread_local std::vector<PendingCommit> pending_;
    static thread_local uint64_t pendingBytes_;
};

}  // namespace Assets::detail
