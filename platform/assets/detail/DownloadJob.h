#pragma once
// The worker side of a ResourceDownloader: worker threads take files from a shared list, with
// `concurrency` transfers at once in all. A file gets its cache name only when size and SHA-256
// match.
//
// A worker runs several transfers at once (TransferLanes: up to LanesPerWorker, so 8 transfers
// take 4 threads) and wakes up for whichever has data: a thread per transfer would sleep and wake
// once per file, which costs a small file more CPU time than its own work. More lanes per thread
// save more CPU time but serialise more of the file work (figures in bench/assets/README.md). A
// download with a large file among its files has a thread per transfer instead, each with one
// lane: the idle ones fetch the large file's pieces (PieceBoard), one blocking transfer at a time;
// so has one with syncWrites, whose workers wait for the disk at each batch's flush.
// Patches and large files are fetched by the blocking steps (Fetch), once the worker's lanes are
// idle; the lanes' loop is in DownloadJobLanes.cpp.
//
// One try of one address is four steps, each returning what happened: open the part file (small
// files: an unnamed one; else "<key>.part", locked: one writer per file, across downloaders and
// processes) and resume what an earlier try left (BeginTry), transfer the rest while hashing it,
// verify and commit, or queue for a batch flush with syncWrites (EndTry). A small file with
// nothing to resume arrives whole in memory on its lane instead, and is hashed, written into an
// unnamed file and committed (Store) once the worker's next requests are out. The link of an
// unnamed file, and the unnamed file for the next one, are done while requests are out
// (WhileWaiting). See PartFile for the two kinds.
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
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/assets/ManifestEntry.h"
#include "platform/assets/Sha256.h"
#include "platform/assets/detail/FileTransfer.h"
#include "platform/assets/detail/Http.h"
#include "platform/assets/detail/PackageState.h"
#include "platform/assets/detail/LinkQueue.h"
#include "platform/assets/detail/PartFile.h"
#include "platform/assets/detail/PatchPlan.h"
#include "platform/assets/detail/PieceBoard.h"

namespace Assets {
class ResourceDownloader;
class IRemoteServices;
}

namespace Assets::detail {

struct DownloadFile {
    ManifestEntry entry;
    std::vector<std::string> urls;
    std::optional<PatchSource> patch;  // fetch this patch instead, falling back to the whole file
};

class DownloadJob final {
public:
    // Transfers one worker thread runs at once when no large file is among the files and without
    // syncWrites.
    static constexpr int LanesPerWorker = 2;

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
        Busy,           // another writer holds the part file: the same try again shortly (lanes)
    };
    struct TryResult {
        Outcome outcome = Outcome::Failed;
        std::string error;
    };
    // The file is in the cache, or verified and on its way there.
    static bool MadeIt(Outcome outcome) {
        return outcome == Outcome::Cached || outcome == Outcome::Queued || outcome == Outcome::Handed;
    }
    // Files up to this size are written into an unnamed file when no partial file of theirs is
    // there to resume (see PartFile): one folder change per file, and little lost when a kill drops
    // one. On a lane they arrive whole in memory first.
    static constexpr uint64_t UnnamedMaxBytes = 256 * 1024;
    struct CommitBatch;  // one worker's verified files waiting for a flush
    struct WorkerFiles;  // one worker's own files between its transfers
    // The file one try writes into, or how the try ended before it needed one.
    struct OpenedPart {
        PartFile part;
        std::optional<TryResult> done;
    };
    // One try of one address between its steps. The transfer (a lane's) writes through the part
    // file, the hasher and the credit, so it is declared last and goes first.
    struct TryState {
        TryState(const DownloadFile& f, const std::string& u, const DownloadFile* of, PartFile opened,
                 std::function<void(int64_t)> creditTo)
            : file(f), url(u), patchOf(of), part(std::move(opened)), credit(std::move(creditTo)) {}
        const DownloadFile& file;
        const std::string& url;  // one of file.urls
        const DownloadFile* patchOf;
        PartFile part;
        Sha256 hasher;
        TryCredit credit;
        uint64_t resumed = 0;  // bytes the part file held, hashed and credited
        std::optional<FileTransfer> transfer;
    };
    // A try BeginTry made ready for its transfer, or how it ended before that.
    struct Begun {
        std::unique_ptr<TryState> state;
        std::optional<TryResult> done;
    };
    // DownloadJobLanes.cpp: a file of the lanes between its tries, a lane's transfer, a small file
    // that arrived in memory, and one worker's lanes with the files it holds.
    struct LaneFile;
    struct Lane;
    struct Arrived;
    struct LaneWork;

    // The bytes the files still need, less what their partial files already hold.
    uint64_t BytesStillNeeded() const;
    void Worker(int lanes);
    // DownloadJobLanes.cpp: takes files from the shared list until it is empty or the job is
    // cancelled, each on a lane of its own or, for patches and large files, by the blocking steps.
    void TakeFiles(TransferLanes& lanes, WorkerFiles& own);
    // Whether `file` goes through a lane (else through Fetch, on a blocking transfer).
    bool OnLanes(const DownloadFile& file) const;
    // Starts the next try of `job` on the idle lane (or concludes it at once).
    void StartOnLane(LaneWork& work, int index, LaneFile job);
    // Sets up the idle lane's transfer for the try of `job`; or how the try ended without one.
    std::optional<TryResult> SetUpLane(LaneWork& work, int index, const LaneFile& job);
    // The lane's transfer ended with `code`.
    void FinishOnLane(LaneWork& work, int index, CURLcode code);
    // A small file that arrived whole in memory: hashed, written and committed (or handed on);
    // its bytes, credited as they came, stay credited when it made it.
    TryResult Store(const LaneFile& job, const char* data, TryCredit& credit, WorkerFiles& own);
    // What a try of `job` came to: the file is done, or its next try waits in the worker's list.
    void Conclude(LaneWork& work, LaneFile job, TryResult result);
    // The file of a blocking transfer, as TakeFiles found it in the list (a large one's PieceBoard
    // FileDone is the caller's).
    void FetchBlocking(CurlEasy& easy, const DownloadFile& file, WorkerFiles& own);
    // What one file's fetch came to, counted (Cached, Queued, Handed) or recorded as failed.
    void Count(const DownloadFile& file, const TryResult& result, WorkerFiles& own);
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
    // The steps of a try before its transfer: the part file opened (with `waitForLock` false a
    // part file another writer holds is Busy at once) and what it holds resumed.
    Begun BeginTry(const DownloadFile& file, const std::string& url, WorkerFiles& own, const DownloadFile* patchOf,
                   bool waitForLock);
    // The steps after the transfer: verified and committed, queued or handed on.
    TryResult EndTry(TryState& state, const Received& received, WorkerFiles& own);
    // An unnamed file for a small file with nothing to resume (when `unnamedAllowed`; the worker's
    // spare when it has one), else the locked "<key>.part" (LockNamed).
    OpenedPart OpenPart(const ManifestEntry& entry, const std::string& key, const std::string& url, bool unnamedAllowed,
                        WorkerFiles& own, bool waitForLock);
    // "<key>.part", locked: one writer per file, also across downloaders and processes. Done
    // (Cached) when the writer it waited for committed the file; Busy at once while another
    // writer holds it, unless `waitForLock`.
    OpenedPart LockNamed(const std::string& key, const std::string& url, bool waitForLock = true);
    // "<url>: incomplete (<received> of <size> bytes)"
    static std::string Incomplete(const std::string& url, uint64_t received, uint64_t size);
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
