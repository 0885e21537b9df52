#pragma once
// The worker side of a ResourceDownloader: up to `concurrency` threads, each with its own
// libcurl handle, take files from a shared list. Each thread streams its file into a
// temporary file while hashing it, so hashing and writing spread over the threads; a file is
// renamed into the cache only when size and SHA-256 match.
//
// One try of one address is four steps, each returning what happened: lock the part file (one
// writer per file, across downloaders and processes), resume what an earlier try left, transfer
// the rest, verify and commit (or queue for a batch flush with syncWrites).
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
class Sha256;
}

namespace Assets::detail {

struct DownloadFile {
    ManifestEntry entry;
    std::vector<std::string> urls;
};

class DownloadJob final {
public:
    // `manifest` is the active manifest the files come from: once every file is in, the last worker
    // prunes the cache down to it (unless another manifest became active meanwhile).
    DownloadJob(std::shared_ptr<PackageState> package, std::shared_ptr<const PackageManifest> manifest,
                std::vector<ManifestEntry> entries, int concurrency, int retryCount);
    ~DownloadJob();
    DownloadJob(const DownloadJob&) = delete;
    DownloadJob& operator=(const DownloadJob&) = delete;

    // main: resolves the addresses of every file and starts the threads. Fewer threads than asked
    // when the system refuses more; with none at all the download fails with the reason. When the
    // cache's file system lacks room for what the files still need, no thread starts and the
    // download fails saying how much is needed and how much there is.
    void Start(const std::weak_ptr<ResourceDownloader>& owner, IRemoteServices& remote);
    // Raises the cancel flag and joins the threads (returns within about a second).
    void Stop();
    bool Started() const { return started_; }
    std::shared_ptr<IRemoteServices> Remote() const { return package_->cacheParameters.remoteServices; }

private:
    // How one try (or every try) of a file ended.
    enum class Outcome {
        Cached,  // the file is in the cache (committed now, or by another writer)
        Queued,  // verified; committed by the worker's next batch flush (syncWrites)
        Failed,  // `error` says why; the part file is kept for resuming unless it was wrong
    };
    struct TryResult {
        Outcome outcome = Outcome::Failed;
        std::string error;
    };
    class PartFile;      // the opened and locked partial file of one try
    struct CommitBatch;  // one worker's verified files waiting for a flush

    // The bytes the files still need, less what their partial files already hold.
    uint64_t BytesStillNeeded() const;
    void Worker();
    // Takes files from the shared list until it is empty or the job is cancelled.
    void TakeFiles(CommitBatch& batch);
    // Every try of every address of `file`, until one succeeds or the retries are spent.
    TryResult Fetch(CurlEasy& easy, const DownloadFile& file, CommitBatch& batch);
    TryResult TryOnce(CurlEasy& easy, const DownloadFile& file, const std::string& url, CommitBatch& batch);
    PartFile LockPart(const std::string& key, const std::string& url);
    TryResult VerifyAndCommit(PartFile& part, const DownloadFile& file, const std::string& url, uint64_t received,
                              Sha256& hasher, CommitBatch& batch);
    // Flushes the batch to storage once, then gives its files their cache names.
    void CommitPending(CommitBatch& batch);

    void Credit(int64_t delta);
    void RecordFailure(const std::string& fileName, const std::string& summary, const std::string& error);
    void PostProgress();
    void PostError(const std::string& fileName, const std::string& error);
    // A worker stopped by an error of its own (no transfer handle, no memory).
    void NoteWorkerStopped(const std::string& reason);
    void WorkerDone();

    std::shared_ptr<PackageState> package_;
    std::shared_ptr<const PackageManifest> manifest_;
    uint64_t generation_;  // package_->activeGeneration when the job was made
    std::shared_ptr<CacheStore> cache_;
    std::vector<DownloadFile> files_;
    int concurrency_;
    int retryCount_;
    bool syncWrites_;
    TransferSettings settings_;
    std::weak_ptr<ResourceDownloader> owner_;
    bool started_ = false;  // main

    std::atomic<bool> cancelled_{false};  // Stop: seen by every transfer through settings_
    std::atomic<size_t> next_{0};         // the next file a worker takes
    std::atomic<int32_t> doneCount_{0};   // files in the cache
    std::atomic<int> failed_{0};          // files given up on
    std::atomic<int64_t> bytes_{0};       // progress bytes (may dip while a failed try is taken back)
    std::atomic<int> running_{0};         // workers not yet done; the last one posts completion
    std::atomic<bool> progressPending_{false};
    std::mutex errorMutex_;
    std::string lastError_;  // guarded by errorMutex_
    std::vector<std::jthread> threads_;
};

}  // namespace Assets::detail
