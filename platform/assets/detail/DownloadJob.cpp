#include "platform/assets/detail/DownloadJob.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/assets/IRemoteServices.h"
#include "platform/assets/ResourceDownloader.h"
#include "platform/assets/Sha256.h"
#include "platform/assets/detail/FileTransfer.h"
#include "platform/assets/detail/PartFile.h"
#include "platform/engine/FileDescriptor.h"
#include "platform/engine/Files.h"
#include "platform/engine/Log.h"
#include "platform/engine/MainThread.h"

namespace Assets::detail {
namespace {

using Engine::Files;

// A worker flushes its verified files (syncWrites) once this many, or this many bytes, wait.
constexpr size_t CommitBatchFiles = 64;
constexpr uint64_t CommitBatchBytes = 64ull << 20;
// A partial file that other writers keep renaming or removing while this one waits for its lock
// fails the try after this many openings, instead of being waited for without end.
constexpr int MaxPartReopens = 64;

// "" when the file system of `folder` has room for `needed` more bytes, else the reason, with how
// much is needed and how much there is. A file system that cannot tell is given the benefit of
// the doubt: the write itself then fails with its reason.
std::string FreeSpaceProblem(const std::string& folder, uint64_t needed) {
    struct statvfs info {};
    if (needed == 0 || ::statvfs(folder.c_str(), &info) != 0) return {};
    const uint64_t available = static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
    if (available >= needed) return {};
    return folder + ": not enough free space: " + std::to_string(needed) + " bytes needed, " +
           std::to_string(available) + " available";
}

struct Resumed {
    uint64_t bytes = 0;  // already in the part file and hashed
    std::string error;
};

// What an earlier try or run left in the part file, hashed so that only the rest is asked for.
// A part file larger than the manifest size cannot be resumed, and `fromScratch` (file://
// addresses answer no ranges) starts over too.
Resumed ResumePart(int fd, const std::string& partPath, uint64_t expected, bool fromScratch, Sha256& hasher,
                   TryCredit& credit) {
    struct stat st {};
    const uint64_t have = ::fstat(fd, &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
    if (have > expected || fromScratch) {
        if (::ftruncate(fd, 0) != 0) return {0, SystemError(partPath + ": cannot truncate")};
        return {};
    }
    std::vector<char> buffer(have > 0 ? 1 << 18 : 0);
    uint64_t at = 0;
    while (at < have) {
        const ssize_t n =
            ::pread(fd, buffer.data(), std::min<uint64_t>(buffer.size(), have - at), static_cast<off_t>(at));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        hasher.Update(buffer.data(), static_cast<size_t>(n));
        at += static_cast<uint64_t>(n);
    }
    // Resumed from what could be read; when the rest cannot be cut off, from nothing (the transfer
    // then overwrites the file from its start).
    if (at < have && ::ftruncate(fd, static_cast<off_t>(at)) != 0) {
        hasher.Reset();
        return {};
    }
    credit.Add(static_cast<int64_t>(at));
    return {at, {}};
}

// One syncfs for the file system that holds `folder`: "" when flushed, else the reason.
std::string FlushFileSystem(const std::string& folder) {
    const Engine::FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir || ::syncfs(dir.get()) != 0) return Files::ErrnoText(errno);
    return {};
}

}  // namespace

// Verified files of one worker waiting for the batch flush (syncWrites). Each worker owns its
// batch (a local of its loop), so it needs no lock.
struct DownloadJob::CommitBatch {
    struct Entry {
        std::string partPath, finalPath, key, fileName;
        uint64_t size;
    };
    std::vector<Entry> entries;
    uint64_t bytes = 0;

    void Add(Entry entry) {
        bytes += entry.size;
        entries.push_back(std::move(entry));
    }
    bool Full() const { return entries.size() >= CommitBatchFiles || bytes >= CommitBatchBytes; }
};

// A worker's own files between its transfers (a local of its loop, so no lock): its batch, the
// last verified unnamed file until the next request is out, and an unnamed file opened meanwhile
// for the next small file. A kill loses the two unnamed ones without a trace.
struct DownloadJob::WorkerFiles {
    CommitBatch batch;
    std::optional<LinkQueue::Item> toLink;
    PartFile spare;
};

DownloadJob::DownloadJob(std::shared_ptr<PackageState> package, std::shared_ptr<const PackageManifest> manifest,
                         std::vector<DownloadFile> files, int concurrency, int retryCount)
    : package_(std::move(package)), manifest_(std::move(manifest)),
      generation_(package_->activeGeneration.load(std::memory_order_relaxed)), cache_(package_->cache),
      files_(std::move(files)), concurrency_(concurrency), retryCount_(retryCount),
      syncWrites_(package_->cacheParameters.syncWrites), settings_(package_->Transfer()),
      links_([this](LinkQueue::Item& item, const std::string& error) { Linked(item, error); }),
      largeFiles_(CountLarge(files_)), board_(largeFiles_) {
    settings_.downloadCancelled = &cancelled_;
}

bool DownloadJob::IsLarge(const ManifestEntry& entry) const {
    return concurrency_ > 1 && entry.size >= PieceBoard::MinFileBytes;
}

int DownloadJob::CountLarge(const std::vector<DownloadFile>& files) const {
    return static_cast<int>(
        std::count_if(files.begin(), files.end(), [this](const DownloadFile& f) { return IsLarge(f.entry); }));
}

DownloadJob::~DownloadJob() { Stop(); }

void DownloadJob::Start(const std::weak_ptr<ResourceDownloader>& owner, IRemoteServices& remote) {
    if (started_) return;
    started_ = true;
    owner_ = owner;
    for (auto& file : files_) {
        file.urls = remote.GetRemoteUrls(file.entry.fileName);
        if (file.patch) file.patch->urls = remote.GetRemoteUrls(file.patch->patch.fileName);
    }
    EnsureCurl();
    // Room for everything first: a download that cannot fit fails at once, saying how much it
    // needs, instead of filling the disk file by file. A patched file needs its patch beside it.
    uint64_t total = 0;
    for (const auto& file : files_) total += file.entry.size + (file.patch ? file.patch->patch.size : 0);
    // The partial files are looked at only when the sizes alone do not fit (one stat per file).
    std::string problem = FreeSpaceProblem(cache_->FilesDir(), total);
    if (!problem.empty()) problem = FreeSpaceProblem(cache_->FilesDir(), BytesStillNeeded());
    if (!problem.empty()) {
        failed_ = static_cast<int>(files_.size());
        NoteWorkerStopped(problem);
        running_ = 1;
        WorkerDone();
        return;
    }
    // Unnamed files for small files, unless the batch of syncWrites commits by name after its
    // flush, or the system has none.
    if (!syncWrites_) unnamed_ = PartFile::UnnamedLinkWay(cache_->FilesDir());
    // A thread per transfer when a large file is among the files (the idle ones fetch its pieces)
    // and with syncWrites (a worker waits for the disk at each batch's flush, which would hold up
    // its other lanes). Else the transfers share out over as few threads as LanesPerWorker allows.
    const int transfers =
        std::max(1, largeFiles_ > 0 ? concurrency_ : std::min<int>(concurrency_, static_cast<int>(files_.size())));
    const int threads =
        largeFiles_ > 0 || syncWrites_ ? transfers : (transfers + LanesPerWorker - 1) / LanesPerWorker;
    threads_.reserve(static_cast<size_t>(threads));  // emplace_back below never reallocates
    running_ = threads;
    for (int i = 0; i < threads; ++i) {
        const int lanes = transfers / threads + (i < transfers % threads ? 1 : 0);
        try {
            threads_.emplace_back([this, lanes] { Worker(lanes); });
        } catch (const std::system_error& e) {
            // The system refuses more threads: those running share the list. Each missing worker
            // is done at once; with none running, the last of them posts the failure.
            NoteWorkerStopped(std::string("cannot start a download thread: ") + e.what());
            for (int missing = i; missing < threads; ++missing) WorkerDone();
            break;
        }
    }
}

uint64_t DownloadJob::BytesStillNeeded() const {
    uint64_t needed = 0;
    for (const auto& file : files_) {
        struct stat part {};
        const std::string path = cache_->PartPath(file.entry.CacheKey());
        const uint64_t have = ::stat(path.c_str(), &part) == 0 ? static_cast<uint64_t>(part.st_size) : 0;
        needed += have < file.entry.size ? file.entry.size - have : 0;
    }
    return needed;
}

void DownloadJob::Stop() {
    cancelled_ = true;
    for (auto& thread : threads_)
        if (thread.joinable()) thread.join();
    threads_.clear();
}

void DownloadJob::Credit(int64_t delta) {
    bytes_.fetch_add(delta, std::memory_order_relaxed);
    PostProgress();
}

void DownloadJob::PostProgress() {
    // At most one progress closure waits in the main-thread queue. The closure clears the flag
    // before it reads the counters, so a worker that finds the flag set knows the pending
    // closure will still see its update (seq_cst on both sides).
    if (progressPending_.exchange(true)) return;
    Engine::MainThread::Post([owner = owner_, this] {
        auto downloader = owner.lock();
        if (!downloader) return;  // released: the job (and `this`) may be gone too
        progressPending_.store(false);
        DownloadProgress p;
        p.totalCount = downloader->TotalDownloadCount();
        p.totalBytes = downloader->TotalDownloadBytes();
        p.currentCount = doneCount_.load();
        p.currentBytes = std::max<int64_t>(0, bytes_.load());
        if (p.totalBytes > 0) p.progress = static_cast<float>(static_cast<double>(p.currentBytes) / p.totalBytes);
        else p.progress = p.totalCount > 0 ? static_cast<float>(p.currentCount) / p.totalCount : 1.0f;
        if (p.progress > 1) p.progress = 1;
        downloader->Report(p);
    });
}

void DownloadJob::PostTotalGrowth(int64_t delta) {
    // Posted before the progress notices that count the whole file's bytes, so the fraction the
    // downloader reports stays within its total.
    Engine::MainThread::Post([owner = owner_, delta] {
        if (auto downloader = owner.lock()) downloader->totalBytes_ += delta;
    });
}

void DownloadJob::PostError(const std::string& fileName, const std::string& error) {
    Engine::MainThread::Post([owner = owner_, fileName, error] {
        if (auto downloader = owner.lock()) downloader->ReportError({fileName, error});
    });
}

void DownloadJob::RecordFailure(const std::string& fileName, const std::string& summary, const std::string& error) {
    failed_.fetch_add(1);
    {
        std::lock_guard lock(errorMutex_);
        lastError_ = summary;
    }
    PostError(fileName, error);
}

void DownloadJob::NoteWorkerStopped(const std::string& reason) {
    std::lock_guard lock(errorMutex_);
    lastError_ = reason;
}

void DownloadJob::WorkerDone() {
    if (running_.fetch_sub(1) != 1) return;
    // The last worker posts completion after every notification it or the others posted. Their
    // counts are complete: each worker's updates come before its own running_ decrement.
    const bool cancelled = cancelled_.load() || package_->cancelled.load();
    int failed = failed_.load();
    std::string lastError;
    {
        std::lock_guard lock(errorMutex_);
        lastError = lastError_;
    }
    // Files that no worker finished (workers that could not start or stopped on an error of their
    // own) fail the download too: it must never report success for files it did not fetch.
    const int64_t unfinished = static_cast<int64_t>(files_.size()) - doneCount_.load() - failed;
    if (!cancelled && unfinished > 0) {
        failed += static_cast<int>(unfinished);
        if (lastError.empty()) lastError = "the download workers stopped early";
    }
    // The update is complete: what no kept version references goes, before the downloader says
    // so, so the cache never holds more than the version in use and what is in flight.
    if (!cancelled && failed == 0 && manifest_ &&
        package_->activeGeneration.load(std::memory_order_relaxed) == generation_) {
        try {
            package_->PruneCache(*manifest_);
        } catch (const std::exception& e) {
            Engine::Log::Warning(std::string("[ResourcePackage] the cache could not be pruned: ") + e.what());
        }
    }
    Engine::MainThread::Post([owner = owner_, cancelled, failed, lastError] {
        if (auto downloader = owner.lock()) downloader->Finish(cancelled, failed, lastError);
    });
}

void DownloadJob::Worker(int laneCount) {
    WorkerFiles own;
    std::optional<TransferLanes> lanes;  // after `own`: gone before it, with the work that refers to it
    try {
        lanes.emplace(laneCount);
        lanes->Easy(0).SetWhileWaiting([this, &own] { WhileWaiting(own); });
        TakeFiles(*lanes, own);
    } catch (const std::exception& e) {
        NoteWorkerStopped(std::string("a download worker stopped: ") + e.what());
    }
    try {
        // Verified files still waiting are committed even after a cancel: they are whole and checked.
        LinkWaiting(own);
        own.spare = PartFile();
        CommitPending(own.batch);
    } catch (const std::exception& e) {
        NoteWorkerStopped(std::string("a download worker stopped: ") + e.what());
    }
    try {
        // The list is empty: pieces of the large files other workers are still writing.
        if (lanes) board_.Help(lanes->Easy(0), settings_);
    } catch (const std::exception&) {
        // Out of memory for a piece: its writer fetches it itself.
    }
    WorkerDone();
}

void DownloadJob::Count(const DownloadFile& file, const TryResult& result, WorkerFiles& own) {
    switch (result.outcome) {
        case Outcome::Queued:
            if (own.batch.Full()) CommitPending(own.batch);
            break;
        case Outcome::Handed:  // counted once linked (LinkWaiting, Linked)
            break;
        case Outcome::Cached:
            doneCount_.fetch_add(1);
            PostProgress();
            break;
        case Outcome::Failed:
        case Outcome::PatchUnusable:  // Fetch falls back to the whole file, so only its failure comes here
        case Outcome::Busy:           // never final
            RecordFailure(file.entry.fileName, file.entry.fileName + " (" + file.entry.address + "): " + result.error,
                          result.error);
            break;
    }
}

DownloadJob::TryResult DownloadJob::Fetch(CurlEasy& easy, const DownloadFile& file, WorkerFiles& own) {
    if (file.patch) {
        TryResult patched = FetchPatched(easy, file, own);
        if (patched.outcome != Outcome::Failed && patched.outcome != Outcome::PatchUnusable) return patched;
        if (settings_.Cancelled()) return patched;
        NotePatchFallback(file, patched.error);
    }
    return FetchTries(easy, file, own, nullptr);
}

DownloadJob::TryResult DownloadJob::FetchTries(CurlEasy& easy, const DownloadFile& file, WorkerFiles& own,
                                               const DownloadFile* patchOf) {
    if (file.urls.empty()) return {Outcome::Failed, "no remote address"};
    TryResult last;
    for (int attempt = 0; attempt <= retryCount_ && !settings_.Cancelled(); ++attempt) {
        // A short pause before a retry, in steps so that a cancel is seen at once.
        for (int i = 0; i < attempt * 2 && !settings_.Cancelled(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        for (const auto& url : file.urls) {
            if (settings_.Cancelled()) break;
            last = TryOnce(easy, file, url, own, patchOf);
            if (last.outcome != Outcome::Failed) return last;
        }
    }
    return last;
}

DownloadJob::TryResult DownloadJob::TryOnce(CurlEasy& easy, const DownloadFile& file, const std::string& url,
                                            WorkerFiles& own, const DownloadFile* patchOf) {
    Begun begun = BeginTry(file, url, own, patchOf, true);
    if (begun.done) return *begun.done;
    TryState& state = *begun.state;
    const uint64_t size = file.entry.size, rest = size - state.resumed;
    Received received{state.resumed, {}};
    // Pieces are for the large files the board counts (a patch is fetched by its worker alone).
    if (!patchOf && IsLarge(file.entry) && rest >= PieceBoard::MinFileBytes && !IsFileUrl(url))
        received = board_.Write(easy, url, settings_, state.part.fd(), size, state.resumed, state.hasher, state.credit);
    else if (rest > 0)
        received = TransferToFile(easy, url, settings_, state.part.fd(), size, state.resumed, Ask::Rest, size,
                                  state.hasher, state.credit);
    return EndTry(state, received, own);
}

DownloadJob::Begun DownloadJob::BeginTry(const DownloadFile& file, const std::string& url, WorkerFiles& own,
                                         const DownloadFile* patchOf, bool waitForLock) {
    const std::string key = file.entry.CacheKey();
    // Another downloader of this package got the file meanwhile.
    if (cache_->Has(patchOf ? patchOf->entry.CacheKey() : key)) return {nullptr, TryResult{Outcome::Cached, {}}};
    // A patch is read back by the applier by its name, so it is never an unnamed file.
    OpenedPart opened = OpenPart(file.entry, key, url, patchOf == nullptr, own, waitForLock);
    if (opened.done) return {nullptr, opened.done};
    auto state = std::make_unique<TryState>(file, url, patchOf, std::move(opened.part),
                                            [this](int64_t delta) { Credit(delta); });
    PartFile& part = state->part;
    if (part.IsNamed()) {
        const Resumed resumed =
            ResumePart(part.fd(), part.Describe(), file.entry.size, IsFileUrl(url), state->hasher, state->credit);
        if (!resumed.error.empty()) return {nullptr, TryResult{Outcome::Failed, resumed.error}};
        state->resumed = resumed.bytes;
    }
    // A large file checks the room it needs again (the disk may have filled since the start); a
    // small one is covered by the download's check, and a full disk fails its write anyway.
    const uint64_t rest = file.entry.size - state->resumed;
    if (std::string problem = rest > UnnamedMaxBytes ? FreeSpaceProblem(cache_->FilesDir(), rest) : std::string();
        !problem.empty()) {
        if (state->resumed == 0) part.RemoveIfEmpty();  // an empty part file is no resume point
        return {nullptr, TryResult{Outcome::Failed, problem}};
    }
    return {std::move(state), {}};
}

DownloadJob::TryResult DownloadJob::EndTry(TryState& state, const Received& received, WorkerFiles& own) {
    if (!received.error.empty()) return {Outcome::Failed, received.error};
    TryResult result =
        VerifyAndCommit(state.part, state.file, state.url, received.bytes, state.hasher, own, state.patchOf);
    // The bytes stay counted only for a file that made it (a patch that could not be used gives
    // way to the whole file, whose bytes are counted instead).
    if (MadeIt(result.outcome)) state.credit.Keep();
    return result;
}

DownloadJob::OpenedPart DownloadJob::OpenPart(const ManifestEntry& entry, const std::string& key, const std::string& url,
                                              bool unnamedAllowed, WorkerFiles& own, bool waitForLock) {
    // A small file without a partial file to resume goes into an unnamed one (see PartFile).
    if (unnamedAllowed && unnamed_ != PartFile::LinkWay::None && entry.size <= UnnamedMaxBytes &&
        !cache_->HadPartial(key)) {
        PartFile part = own.spare.IsOpen() ? std::exchange(own.spare, PartFile()) : PartFile::Unnamed(cache_->FilesDir(), unnamed_);
        if (part.IsOpen()) return {std::move(part), {}};
    }
    return LockNamed(key, url, waitForLock);
}

DownloadJob::OpenedPart DownloadJob::LockNamed(const std::string& key, const std::string& url, bool waitForLock) {
    PartFile part;
    // The writer we waited for may have committed the file by renaming it, or a prune removed
    // it: then the name is opened (and created) afresh, never the committed file written to.
    for (int opened = 0;; ++opened) {
        if (opened == MaxPartReopens)
            return {{}, TryResult{Outcome::Failed, cache_->PartPath(key) + ": the partial file was renamed or removed " +
                                                       std::to_string(opened) + " times while this writer waited for it"}};
        part = PartFile::Named(cache_->PartPath(key));
        if (!part.IsOpen()) return {{}, TryResult{Outcome::Failed, part.Error()}};
        // Polled, so that a cancel is still seen while another writer holds it.
        while (!part.TryLock()) {
            if (!waitForLock) return {{}, TryResult{Outcome::Busy, {}}};
            if (settings_.Cancelled()) return {{}, TryResult{Outcome::Failed, url + ": cancelled"}};
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (part.IsStillAtPath()) break;
        if (settings_.Cancelled()) return {{}, TryResult{Outcome::Failed, url + ": cancelled"}};
    }
    if (cache_->Has(key)) {  // committed by the writer we waited for
        part.RemoveIfEmpty();
        return {{}, TryResult{Outcome::Cached, {}}};
    }
    return {std::move(part), {}};
}

std::string DownloadJob::Incomplete(const std::string& url, uint64_t received, uint64_t size) {
    return url + ": incomplete (" + std::to_string(received) + " of " + std::to_string(size) + " bytes)";
}

DownloadJob::TryResult DownloadJob::VerifyAndCommit(PartFile& part, const DownloadFile& file, const std::string& url,
                                                    uint64_t received, Sha256& hasher, WorkerFiles& own,
                                                    const DownloadFile* patchOf) {
    const ManifestEntry& entry = file.entry;
    if (received != entry.size) return {Outcome::Failed, Incomplete(url, received, entry.size)};
    const std::string digest = hasher.FinishHex();
    if (digest != entry.sha256) {
        part.Discard();  // a wrong file must not be resumed
        return {Outcome::Failed, url + ": SHA-256 mismatch (expected " + entry.sha256 + ", got " + digest + ")"};
    }
    if (patchOf) return ApplyPatch(part, *patchOf, url);
    const std::string key = entry.CacheKey();
    if (syncWrites_) {  // named (OpenPart)
        if (part.Close() != 0) return {Outcome::Failed, SystemError(part.Describe() + ": cannot write")};
        // Committed in a batch after one flush to storage (CommitPending): one journal commit
        // for many files instead of one per file.
        own.batch.Add({part.Describe(), cache_->FilePath(key), key, entry.fileName, entry.size});
        return {Outcome::Queued, {}};
    }
    if (!part.IsNamed()) {
        // Linked while the worker's next request is out (WhileWaiting), one at a time for the
        // whole download (LinkQueue), then counted. One waits per worker at most.
        LinkWaiting(own);
        own.toLink.emplace(LinkQueue::Item{std::move(part), cache_->FilePath(key), key, entry.fileName, entry.size});
        return {Outcome::Handed, {}};
    }
    // Renamed while the lock is held, so a writer waiting on it finds the entry committed.
    if (std::string error = part.Commit(cache_->FilePath(key), entry.size); !error.empty())
        return {Outcome::Failed, error};
    cache_->Add(key);
    return {Outcome::Cached, {}};
}

void DownloadJob::WhileWaiting(WorkerFiles& own) {
    LinkWaiting(own);
    // The unnamed file of the next small file, while there is one to take.
    const size_t next = next_.load(std::memory_order_relaxed);
    if (!own.spare.IsOpen() && unnamed_ != PartFile::LinkWay::None && next < files_.size() &&
        files_[next].entry.size <= UnnamedMaxBytes)
        own.spare = PartFile::Unnamed(cache_->FilesDir(), unnamed_);
}

void DownloadJob::LinkWaiting(WorkerFiles& own) {
    if (!own.toLink) return;
    LinkQueue::Item item = std::move(*own.toLink);
    own.toLink.reset();
    links_.Submit(std::move(item));
}

void DownloadJob::Linked(const LinkQueue::Item& item, const std::string& error) {
    if (!error.empty()) {
        RecordFailure(item.fileName, item.fileName + ": " + error, error);
        return;
    }
    cache_->Add(item.key);
    doneCount_.fetch_add(1);
    PostProgress();
}

void DownloadJob::CommitPending(CommitBatch& batch) {
    if (batch.entries.empty()) return;
    // syncfs flushes every verified file of the batch (and their folder) in one go; only then
    // do they get their cache names, so a power cut cannot leave a committed file without data.
    const std::string flushError = FlushFileSystem(cache_->FilesDir());
    for (const auto& p : batch.entries) {
        const std::string error =
            flushError.empty() ? PartFile::CommitNamed(p.partPath, p.finalPath, p.size) : p.partPath + ": cannot flush: " + flushError;
        if (error.empty()) {
            cache_->Add(p.key);
            doneCount_.fetch_add(1);
        } else {
            RecordFailure(p.fileName, p.fileName + ": " + error, error);
        }
    }
    batch.entries.clear();
    batch.bytes = 0;
    PostProgress();
}

}  // namespace Assets::detail
