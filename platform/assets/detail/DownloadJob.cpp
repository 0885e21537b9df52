#include "platform/assets/detail/DownloadJob.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/assets/IRemoteServices.h"
#include "platform/assets/ResourceDownloader.h"
#include "platform/assets/Sha256.h"
#include "platform/assets/detail/ContentRange.h"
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

bool IsFileUrl(const std::string& url) { return url.rfind("file:", 0) == 0; }

// "<what>: <text of errno>", read at once (the caller has made no other call since the failure).
std::string SystemError(const std::string& what) { return what + ": " + Files::ErrnoText(errno); }

// Progress bytes credited during one try, taken back when the try fails, so the downloader's byte
// count only keeps the bytes of files that made it (or were verified and wait for their flush).
class TryCredit {
public:
    explicit TryCredit(std::function<void(int64_t)> credit) : credit_(std::move(credit)) {}
    ~TryCredit() {
        try {
            if (credited_ != 0) credit_(-credited_);
        } catch (const std::exception&) {
            // Out of memory for the progress notice: the count is only shown, never relied on.
        }
    }
    TryCredit(const TryCredit&) = delete;
    TryCredit& operator=(const TryCredit&) = delete;
    void Add(int64_t delta) {
        credited_ += delta;
        credit_(delta);
    }
    void Keep() { credited_ = 0; }

private:
    std::function<void(int64_t)> credit_;
    int64_t credited_ = 0;
};

// Writing state of one transfer, shared with libcurl's callbacks on the worker thread.
struct Sink {
    CURL* easy = nullptr;
    int fd = -1;
    Sha256* hasher = nullptr;
    TryCredit* credit = nullptr;
    uint64_t offset = 0;    // bytes already in the part file (and hashed)
    uint64_t start = 0;     // where this answer's bytes go: the offset asked for, 0 after a 200
    uint64_t expected = 0;  // size from the manifest
    bool decided = false;   // the response status was looked at
    bool badRange = false;  // a 206 answer for other bytes than asked
    bool discard = false;   // this answer's bytes must not stay in the part file
    std::string contentRange;
    std::optional<uint64_t> contentLength;
    std::string contentType;
    std::string error;
};

bool AcceptResponse(Sink& sink);

// Collects the headers that decide about the answer, and decides when the last one arrived: an
// answer of the wrong length is refused before any of its bytes is written.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const size_t n = size * count;
    const std::string_view line(data, n);
    if (line.rfind("HTTP/", 0) == 0) {  // a new response (after a redirect or a 100 Continue)
        sink->contentRange.clear();
        sink->contentLength.reset();
        sink->contentType.clear();
    }
    if (auto value = ContentRangeHeaderValue(line)) sink->contentRange = std::string(value->substr(0, 200));
    if (auto value = HeaderValue(line, "content-type:")) sink->contentType = std::string(value->substr(0, 100));
    if (auto value = HeaderValue(line, "content-length:")) {
        uint64_t length = 0;
        if (ParseContentLength(*value, length)) sink->contentLength = length;
        else sink->contentLength = UINT64_MAX;  // unreadable: it cannot match the manifest
    }
    if (line != "\r\n" && line != "\n") return n;
    long status = 0;
    curl_easy_getinfo(sink->easy, CURLINFO_RESPONSE_CODE, &status);
    if (status / 100 == 1 || status / 100 == 3) return n;  // curl follows, or waits for the answer
    sink->decided = true;
    return AcceptResponse(*sink) ? n : 0;  // 0 makes curl stop the transfer
}

bool WriteAll(int fd, const char* data, size_t size, uint64_t at) {
    while (size) {
        const ssize_t n = ::pwrite(fd, data, size, static_cast<off_t>(at));
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = EIO;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
        at += static_cast<uint64_t>(n);
    }
    return true;
}

// "HTTP 200 with 59 bytes of text/html": what the server announced, for the length error.
std::string Announced(long status, const Sink& sink, uint64_t from) {
    std::string text = "HTTP " + std::to_string(status) + " with ";
    text += *sink.contentLength == UINT64_MAX ? "an unreadable Content-Length"
                                               : std::to_string(*sink.contentLength) + " bytes";
    if (from > 0) text += " from byte " + std::to_string(from);
    return text + " of " + (sink.contentType.empty() ? "no stated type" : sink.contentType);
}

// Looks at the response before its first body byte is written: a 206 must be for exactly the
// missing bytes; a 200 to a range request means the server sends everything, so the part file
// starts over. Either way a stated length must add up to the manifest size.
bool AcceptResponse(Sink& sink) {
    long status = 0;
    curl_easy_getinfo(sink.easy, CURLINFO_RESPONSE_CODE, &status);
    if (status == 206) {
        uint64_t start = 0, total = 0;
        if (!ParseContentRange(sink.contentRange, start, total) || start != sink.offset ||
            (total != 0 && total != sink.expected)) {
            sink.error = "unexpected Content-Range \"" + sink.contentRange.substr(0, 80) + "\"";
            sink.badRange = true;
            return false;
        }
    } else if (status != 200 && status != 0) {
        sink.error = "HTTP " + std::to_string(status);
        return false;
    }
    const uint64_t from = status == 206 ? sink.offset : 0;
    if (sink.contentLength && (*sink.contentLength > sink.expected - from ||
                               from + *sink.contentLength != sink.expected)) {
        sink.error = "length mismatch: the server answered " + Announced(status, sink, from) +
                     ", the manifest says " + std::to_string(sink.expected) + " bytes; nothing of the answer was kept";
        return false;
    }
    if (status != 206 && sink.offset > 0) {
        if (::ftruncate(sink.fd, 0) != 0) {
            sink.error = SystemError("cannot truncate the partial file");
            return false;
        }
        sink.hasher->Reset();
        sink.credit->Add(-static_cast<int64_t>(sink.offset));
        sink.offset = 0;
    }
    sink.start = sink.offset;
    return true;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const size_t n = size * count;
    if (!sink->decided) {  // file:// answers, which have no header block
        sink->decided = true;
        if (!AcceptResponse(*sink)) return CURL_WRITEFUNC_ERROR;
    }
    if (sink->offset + n > sink->expected) {
        sink->error = "length mismatch: more bytes than the manifest size " + std::to_string(sink->expected) +
                      (sink->contentType.empty() ? "" : " (" + sink->contentType + ")") +
                      "; nothing of the answer was kept";
        sink->discard = true;
        return CURL_WRITEFUNC_ERROR;
    }
    if (!WriteAll(sink->fd, data, n, sink->offset)) {
        sink->error = SystemError("cannot write the partial file");
        return CURL_WRITEFUNC_ERROR;
    }
    sink->hasher->Update(data, n);
    sink->offset += n;
    sink->credit->Add(static_cast<int64_t>(n));
    return n;
}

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

struct Received {
    uint64_t bytes = 0;  // in the part file after the transfer
    std::string error;
};

// Asks `url` for the bytes after `have` and streams them into the part file while hashing them.
Received TransferRest(CurlEasy& easy, const std::string& url, const TransferSettings& settings, int fd,
                      uint64_t expected, uint64_t have, Sha256& hasher, TryCredit& credit) {
    Sink sink;
    sink.easy = easy.get();
    sink.fd = fd;
    sink.hasher = &hasher;
    sink.credit = &credit;
    sink.offset = have;
    sink.start = have;
    sink.expected = expected;
    easy.Prepare(url, settings, settings.TimeLimitSeconds(expected - have));
    curl_easy_setopt(easy.get(), CURLOPT_BUFFERSIZE, 256L * 1024);
    curl_easy_setopt(easy.get(), CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(easy.get(), CURLOPT_HEADERDATA, &sink);
    curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(easy.get(), CURLOPT_WRITEDATA, &sink);
    const std::string range = std::to_string(have) + "-";
    if (have > 0) curl_easy_setopt(easy.get(), CURLOPT_RANGE, range.c_str());
    const CURLcode code = curl_easy_perform(easy.get());
    long status = 0;
    curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &status);
    // A range the server will not honour (416, or a Content-Range for other bytes) would fail the
    // same way on every try: the next try starts from nothing instead.
    if (have > 0 && (status == 416 || sink.badRange) && ::ftruncate(fd, 0) != 0) {
        // Left as it is: the next try truncates when it finds the size odd.
    }
    // An answer that ended normally but short, or ran past the manifest size, is not the file:
    // its bytes go (a cut connection keeps them, for the next try to resume).
    const bool endedShort = code == CURLE_OK && sink.decided && sink.offset < expected;
    if (endedShort && sink.error.empty())
        sink.error = "length mismatch: the answer ended after " + std::to_string(sink.offset - sink.start) +
                     " bytes" + (sink.contentType.empty() ? "" : " of " + sink.contentType) + ", the manifest says " +
                     std::to_string(expected) + "; nothing of the answer was kept";
    if ((sink.discard || endedShort) && ::ftruncate(fd, static_cast<off_t>(sink.start)) == 0) sink.offset = sink.start;
    Received received{sink.offset, {}};
    if (!sink.error.empty()) received.error = url + ": " + sink.error;
    else if (code != CURLE_OK) received.error = easy.Describe(code, url, settings);  // kept: the next try resumes
    else if (!IsFileUrl(url) && status != 200 && status != 206) received.error = url + ": HTTP " + std::to_string(status);
    return received;
}

// Renames a verified part file to its cache name: "" or the reason it failed.
std::string CommitPart(const std::string& partPath, const std::string& finalPath, uint64_t size) {
    if (::rename(partPath.c_str(), finalPath.c_str()) == 0) return {};
    const int error = errno;
    // Another writer (a second downloader or process) committed the same content first.
    struct stat st {};
    if (error == ENOENT && ::stat(finalPath.c_str(), &st) == 0 && static_cast<uint64_t>(st.st_size) == size) return {};
    return finalPath + ": cannot commit: " + Files::ErrnoText(error);
}

// One syncfs for the file system that holds `folder`: "" when flushed, else the reason.
std::string FlushFileSystem(const std::string& folder) {
    const Engine::FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir || ::syncfs(dir.get()) != 0) return Files::ErrnoText(errno);
    return {};
}

}  // namespace

// The partial file of one try, opened and (when LockPart returns it Locked) locked. Closing the
// descriptor, at the latest on destruction, releases the lock.
class DownloadJob::PartFile {
public:
    enum class State { Locked, Committed, Failed };

    PartFile(std::string path, int fd) : path_(std::move(path)), file_(fd) {}
    static PartFile Failure(std::string error) {
        PartFile part({}, -1);
        part.state = State::Failed;
        part.error = std::move(error);
        return part;
    }

    int fd() const { return file_.get(); }
    const std::string& Path() const { return path_; }
    // Closes now, reporting close's own failure (a delayed write error shows up here).
    int Close() { return file_.Close(); }
    // Empties the file so that the next try starts from nothing.
    void Discard() {
        if (::ftruncate(file_.get(), 0) != 0) {
            // Left as it is: its hash will not match again, and the next try truncates then.
        }
    }

    State state = State::Locked;  // Committed: another writer committed the file meanwhile
    std::string error;            // Failed: why

private:
    std::string path_;
    Engine::FileDescriptor file_;
};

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

DownloadJob::DownloadJob(std::shared_ptr<PackageState> package, std::shared_ptr<const PackageManifest> manifest,
                         std::vector<ManifestEntry> entries, int concurrency, int retryCount)
    : package_(std::move(package)), manifest_(std::move(manifest)),
      generation_(package_->activeGeneration.load(std::memory_order_relaxed)), cache_(package_->cache), concurrency_(concurrency), retryCount_(retryCount),
      syncWrites_(package_->cacheParameters.syncWrites), settings_(package_->Transfer()) {
    settings_.downloadCancelled = &cancelled_;
    files_.reserve(entries.size());
    for (auto& entry : entries) files_.push_back({std::move(entry), {}});
}

DownloadJob::~DownloadJob() { Stop(); }

void DownloadJob::Start(const std::weak_ptr<ResourceDownloader>& owner, IRemoteServices& remote) {
    if (started_) return;
    started_ = true;
    owner_ = owner;
    for (auto& file : files_) file.urls = remote.GetRemoteUrls(file.entry.fileName);
    EnsureCurl();
    // Room for everything first: a download that cannot fit fails at once, saying how much it
    // needs, instead of filling the disk file by file.
    uint64_t total = 0;
    for (const auto& file : files_) total += file.entry.size;
    // The partial files are looked at only when the sizes alone do not fit (one stat per file).
    std::string problem = FreeSpaceProblem(cache_->TempDir(), total);
    if (!problem.empty()) problem = FreeSpaceProblem(cache_->TempDir(), BytesStillNeeded());
    if (!problem.empty()) {
        failed_ = static_cast<int>(files_.size());
        NoteWorkerStopped(problem);
        running_ = 1;
        WorkerDone();
        return;
    }
    const int threads = std::max(1, std::min<int>(concurrency_, static_cast<int>(files_.size())));
    threads_.reserve(static_cast<size_t>(threads));  // emplace_back below never reallocates
    running_ = threads;
    for (int i = 0; i < threads; ++i) {
        try {
            threads_.emplace_back([this] { Worker(); });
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

void DownloadJob::Worker() {
    CommitBatch batch;
    try {
        TakeFiles(batch);
    } catch (const std::exception& e) {
        NoteWorkerStopped(std::string("a download worker stopped: ") + e.what());
    }
    try {
        // Verified files still waiting are committed even after a cancel: they are whole and checked.
        CommitPending(batch);
    } catch (const std::exception& e) {
        NoteWorkerStopped(std::string("a download worker stopped: ") + e.what());
    }
    WorkerDone();
}

void DownloadJob::TakeFiles(CommitBatch& batch) {
    CurlEasy easy;
    while (!settings_.Cancelled()) {
        const size_t index = next_.fetch_add(1);
        if (index >= files_.size()) break;
        const DownloadFile& file = files_[index];
        TryResult result;
        try {
            result = Fetch(easy, file, batch);
        } catch (const std::exception& e) {
            result = {Outcome::Failed, e.what()};
        }
        if (settings_.Cancelled()) break;
        switch (result.outcome) {
            case Outcome::Queued:
                if (batch.Full()) CommitPending(batch);
                break;
            case Outcome::Cached:
                doneCount_.fetch_add(1);
                PostProgress();
                break;
            case Outcome::Failed:
                RecordFailure(file.entry.fileName, file.entry.fileName + " (" + file.entry.address + "): " + result.error,
                              result.error);
                break;
        }
    }
}

DownloadJob::TryResult DownloadJob::Fetch(CurlEasy& easy, const DownloadFile& file, CommitBatch& batch) {
    if (file.urls.empty()) return {Outcome::Failed, "no remote address"};
    TryResult last;
    for (int attempt = 0; attempt <= retryCount_ && !settings_.Cancelled(); ++attempt) {
        // A short pause before a retry, in steps so that a cancel is seen at once.
        for (int i = 0; i < attempt * 2 && !settings_.Cancelled(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        for (const auto& url : file.urls) {
            if (settings_.Cancelled()) break;
            last = TryOnce(easy, file, url, batch);
            if (last.outcome != Outcome::Failed) return last;
        }
    }
    return last;
}

DownloadJob::TryResult DownloadJob::TryOnce(CurlEasy& easy, const DownloadFile& file, const std::string& url,
                                            CommitBatch& batch) {
    const std::string key = file.entry.CacheKey();
    if (cache_->Has(key)) return {Outcome::Cached, {}};  // another downloader of this package got it meanwhile
    PartFile part = LockPart(key, url);
    if (part.state == PartFile::State::Committed) return {Outcome::Cached, {}};
    if (part.state == PartFile::State::Failed) return {Outcome::Failed, part.error};

    Sha256 hasher;
    TryCredit credit([this](int64_t delta) { Credit(delta); });
    const Resumed resumed = ResumePart(part.fd(), part.Path(), file.entry.size, IsFileUrl(url), hasher, credit);
    if (!resumed.error.empty()) return {Outcome::Failed, resumed.error};
    if (std::string problem = FreeSpaceProblem(cache_->TempDir(), file.entry.size - resumed.bytes); !problem.empty()) {
        if (resumed.bytes == 0) ::unlink(part.Path().c_str());  // an empty part file is no resume point
        return {Outcome::Failed, problem};
    }
    Received received{resumed.bytes, {}};
    if (resumed.bytes < file.entry.size)
        received = TransferRest(easy, url, settings_, part.fd(), file.entry.size, resumed.bytes, hasher, credit);
    if (!received.error.empty()) return {Outcome::Failed, received.error};

    TryResult result = VerifyAndCommit(part, file, url, received.bytes, hasher, batch);
    if (result.outcome != Outcome::Failed) credit.Keep();
    return result;
}

DownloadJob::PartFile DownloadJob::LockPart(const std::string& key, const std::string& url) {
    const std::string path = cache_->PartPath(key);
    PartFile part(path, ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
    if (part.fd() < 0) return PartFile::Failure(SystemError(path + ": cannot open"));
    // One writer per partial file, also across downloaders and processes; the lock goes with
    // the descriptor. Polled, so that a cancel is still seen while another writer holds it.
    while (::flock(part.fd(), LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) break;  // no locking here: go on unlocked
        if (settings_.Cancelled()) return PartFile::Failure(url + ": cancelled");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (cache_->Has(key)) {  // committed by the writer we waited for
        struct stat leftover {};
        if (::fstat(part.fd(), &leftover) == 0 && leftover.st_size == 0) ::unlink(path.c_str());
        part.state = PartFile::State::Committed;
    }
    return part;
}

DownloadJob::TryResult DownloadJob::VerifyAndCommit(PartFile& part, const DownloadFile& file, const std::string& url,
                                                    uint64_t received, Sha256& hasher, CommitBatch& batch) {
    const ManifestEntry& entry = file.entry;
    if (received != entry.size)
        return {Outcome::Failed, url + ": incomplete (" + std::to_string(received) + " of " +
                                     std::to_string(entry.size) + " bytes)"};
    const std::string digest = hasher.FinishHex();
    if (digest != entry.sha256) {
        part.Discard();  // a wrong file must not be resumed
        return {Outcome::Failed, url + ": SHA-256 mismatch (expected " + entry.sha256 + ", got " + digest + ")"};
    }
    const std::string key = entry.CacheKey();
    if (syncWrites_) {
        if (part.Close() != 0) return {Outcome::Failed, SystemError(part.Path() + ": cannot write")};
        // Committed in a batch after one flush to storage (CommitPending): one journal commit
        // for many files instead of one per file.
        batch.Add({part.Path(), cache_->FilePath(key), key, entry.fileName, entry.size});
        return {Outcome::Queued, {}};
    }
    // Renamed while the lock is held, so a writer waiting on it finds the entry committed.
    if (std::string error = CommitPart(part.Path(), cache_->FilePath(key), entry.size); !error.empty())
        return {Outcome::Failed, error};
    cache_->Add(key);
    return {Outcome::Cached, {}};
}

void DownloadJob::CommitPending(CommitBatch& batch) {
    if (batch.entries.empty()) return;
    // syncfs flushes every verified file of the batch (and their folder) in one go; only then
    // do they get their cache names, so a power cut cannot leave a committed file without data.
    const std::string flushError = FlushFileSystem(cache_->TempDir());
    for (const auto& p : batch.entries) {
        const std::string error =
            flushError.empty() ? CommitPart(p.partPath, p.finalPath, p.size) : p.partPath + ": cannot flush: " + flushError;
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
