#pragma once
// The worker side of a ResourceDownloader: up to `concurrency` threads, each with its own
// libcurl handle, take files from a shared list. Each thread streams its file into a
// temporary file while hashing it, so hashing and writing spread over the threads; a file gets
// its cache name only when size and SHA-256 match.
//
// One try of one address is four steps, each returning what happened: open the part file (small
// files: an unnamed one; else "<key>.part", locked: one writer per file, across downloaders and
// processes), resume what an earlier try left, transfer the rest, verify and commit (or queue for
// a batch flush with syncWrites). A small file's link, and the unnamed file for the next one, are
// done while the worker's next request is out (WhileWaiting): the server answers meanwhile, so a
// worker seldom sleeps on its connection, and a sleep and wake-up per file cost more CPU time than
// the rest of a small file's work. See PartFile for the two kinds. A large file is fetched in pieces
// over several connections once workers run out of files of their own (PieceBoard).
//
// A file planned as a patch (PatchPlan) is first fetched as its patch, with the same steps,
// retries and failover: the verified patch is applied to the old content into a temporary file
// under the new content's part lock, and the result, checked at full strength, is committed like
// a downloaded file (DownloadJobPatch.cpp). Any failure of the patch (it cannot be had, fails its
// hash, does not apply, the old content is gone) falls back to the whole file, logged once.
//
// Hand-off to the main thread: workers only touch atomics, the cache index (locked) and their
// own files; every notification is a closure posted with Engine::MainThread::Post that holds a
// weak reference to the downloader, so a downloader released meanwhile is simply not notified.
// Internal to platform/assets.

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/assets/ManifestEntry.h"
#include "platform/assets/detail/PackageState.h"
#include "platform/assets/detail/LinkQueue.h"
#include "platform/assets/detail/PartFile.h"
#include "platform/assets/detail/PatchPlan.h"
#include "platform/assets/detail/PieceBoard.h"

namespace Assets {
class ResourceDownloader;
class IRemoteServices;
class Sha256;
}

namespace Assets::detail {

struct DownloadFile {
    ManifestEntry entry;
    std::vector<std::string> urls;
    std::optional<PatchSource> patch;  // fetch this patch instead, falling back to the whole file
};

class DownloadJob final {
public:
    // `manifest` is the active manifest the files come from: once every file is in, the last worker
    // prunes the cache down to it (unless another manifest became active meanwhile).
    DownloadJob(std::shared_ptr<PackageState> package, std::shared_ptr<const PackageManifest> manifest,
                std::vector<DownloadFile> files, int concurrency, int retryCount);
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
        Handed,  // verified; linked and counted by the link queue (unnamed files)
        Failed,  // `error` says why; the part file is kept for resuming unless it was wrong
        PatchUnusable,  // the verified patch cannot make the file: no retry, the whole file instead
    };
    struct TryResult {
        Outcome outcome = Outcome::Failed;
        std::string error;
    };
    struct CommitBatch;  // one worker's verified files waiting for a flush
    struct WorkerFiles;  // one worker's own files between its transfers
    // The file one try writes into, or how the try ended before it needed one.
    struct OpenedPart {
        PartFile part;
        std::optional<TryResult> done;
    };

    // The bytes the files still need, less what their partial files already hold.
    uint64_t BytesStillNeeded() const;
    void Worker();
    // Takes files from the shared list until it is empty or the job is cancelled.
    void TakeFiles(CurlEasy& easy, WorkerFiles& own);
    // A file that may be written in pieces (PieceBoard), with several workers to fetch them.
    bool IsLarge(const ManifestEntry& entry) const;
    int CountLarge(const std::vector<DownloadFile>& files) const;
    // The file as its patch when it has one, else (or when the patch fails) whole.
    TryResult Fetch(CurlEasy& easy, const DownloadFile& file, WorkerFiles& own);
    // Every try of every address of `file`, until one succeeds or the retries are spent. With
    // `patchOf`, `file` is the patch of that file, applied instead of committed.
    TryResult FetchTries(CurlEasy& easy, const DownloadFile& file, WorkerFiles& own, const DownloadFile* patchOf);
    TryResult TryOnce(CurlEasy& easy, const DownloadFile& file, const std::string& url, WorkerFiles& own,
                      const DownloadFile* patchOf);
    // An unnamed file for a small file with nothing to resume (when `unnamedAllowed`; the worker's
    // spare when it has one), else the locked "<key>.part" (LockNamed).
    OpenedPart OpenPart(const ManifestEntry& entry, const std::string& key, const std::string& url, bool unnamedAllowed,
                        WorkerFiles& own);
    // "<key>.part", locked: one writer per file, also across downloaders and processes. Done
    // (Cached) when the writer it waited for committed the file.
    OpenedPart LockNamed(const std::string& key, const std::string& url);
    TryResult VerifyAndCommit(PartFile& part, const DownloadFile& file, const std::string& url, uint64_t received,
                              Sha256& hasher, WorkerFiles& own, const DownloadFile* patchOf);
    // DownloadJobPatch.cpp: the patch route of one file.
    TryResult FetchPatched(CurlEasy& easy, const DownloadFile& file, WorkerFiles& own);
    // Applies the verified patch in `patchPart` to `file`'s old content and commits the result.
    TryResult ApplyPatch(PartFile& patchPart, const DownloadFile& file, const std::string& url);
    // The one warning of a file whose patch was not used; its whole size joins the total.
    void NotePatchFallback(const DownloadFile& file, const std::string& reason);
    // Flushes the batch to storage once, then gives its files their cache names.
    void CommitPending(CommitBatch& batch);
    // The worker's file work while its request is out (its handle's while-waiting work): the link
    // of its last verified unnamed file, and an unnamed file for its next small file.
    void WhileWaiting(WorkerFiles& own);
    // Hands the worker's verified unnamed file, if one waits, to the link queue.
    void LinkWaiting(WorkerFiles& own);
    // Counts a file the link queue linked (on whichever worker linked it).
    void Linked(const LinkQueue::Item& item, const std::string& error);

    void Credit(int64_t delta);
    void RecordFailure(const std::string& fileName, const std::string& summary, const std::string& error);
    void PostProgress();
    // main thread, posted: the downloader's total grows by `delta` bytes (a patch that fell back).
    void PostTotalGrowth(int64_t delta);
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
    // How small files' unnamed files get their names (None: they are named); set by Start,
    // before the threads.
    PartFile::LinkWay unnamed_ = PartFile::LinkWay::None;
    LinkQueue links_;
    const int largeFiles_;  // files IsLarge holds true for
    PieceBoard board_;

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
