#include "platform/assets/detail/DownloadJob.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/assets/IRemoteServices.h"
#include "platform/assets/ResourceDownloader.h"
#include "platform/assets/detail/ContentRange.h"
#include "platform/assets/detail/Sha256.h"
#include "platform/engine/MainThread.h"

namespace Assets::detail {
namespace {

bool IsFileUrl(const std::string& url) { return url.rfind("file:", 0) == 0; }

// Writing state of one transfer, shared with libcurl's callbacks on the worker thread.
struct Sink {
    CURL* easy = nullptr;
    int fd = -1;
    Sha256* hasher = nullptr;
    uint64_t offset = 0;    // bytes already in the part file (and hashed)
    uint64_t expected = 0;  // size from the manifest
    bool decided = false;   // the response status was looked at
    bool badRange = false;  // a 206 answer for other bytes than asked
    std::string contentRange;
    std::string error;
    DownloadJob* job = nullptr;
    int64_t credited = 0;   // progress bytes credited in this try
    std::function<void(int64_t)> credit;
};

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    std::string_view line(data, size * count);
    if (line.rfind("HTTP/", 0) == 0) sink->contentRange.clear();  // a new response (redirect)
    constexpr std::string_view name = "content-range:";
    if (line.size() > name.size()) {
        bool match = true;
        for (size_t i = 0; i < name.size() && match; ++i)
            match = std::tolower(static_cast<unsigned char>(line[i])) == name[i];
        if (match) {
            auto value = line.substr(name.size());
            while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
            while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' '))
                value.remove_suffix(1);
            sink->contentRange = std::string(value);
        }
    }
    return size * count;
}

bool WriteAll(int fd, const char* data, size_t size, uint64_t at) {
    while (size) {
        ssize_t n = ::pwrite(fd, data, size, static_cast<off_t>(at));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
        at += static_cast<uint64_t>(n);
    }
    return true;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const size_t n = size * count;
    if (!sink->decided) {
        sink->decided = true;
        long status = 0;
        curl_easy_getinfo(sink->easy, CURLINFO_RESPONSE_CODE, &status);
        if (status == 206) {
            uint64_t start = 0, total = 0;
            if (!ParseContentRange(sink->contentRange, start, total) || start != sink->offset ||
                (total != 0 && total != sink->expected)) {
                sink->error = "unexpected Content-Range \"" + sink->contentRange.substr(0, 80) + "\"";
                sink->badRange = true;
                return CURL_WRITEFUNC_ERROR;
            }
        } else if (status == 200 || status == 0) {
            if (sink->offset > 0) {  // the server ignored the range: start over
                if (::ftruncate(sink->fd, 0) != 0) {
                    sink->error = std::string("cannot truncate the partial file: ") + std::strerror(errno);
                    return CURL_WRITEFUNC_ERROR;
                }
                sink->hasher->Reset();
                sink->credit(-static_cast<int64_t>(sink->offset));
                sink->offset = 0;
            }
        } else {
            sink->error = "HTTP " + std::to_string(status);
            return CURL_WRITEFUNC_ERROR;
        }
    }
    if (sink->offset + n > sink->expected) {
        sink->error = "more bytes than the manifest size " + std::to_string(sink->expected);
        return CURL_WRITEFUNC_ERROR;
    }
    if (!WriteAll(sink->fd, data, n, sink->offset)) {
        sink->error = std::string("cannot write the partial file: ") + std::strerror(errno);
        return CURL_WRITEFUNC_ERROR;
    }
    sink->hasher->Update(data, n);
    sink->offset += n;
    sink->credit(static_cast<int64_t>(n));
    return n;
}

}  // namespace

thread_local std::vector<DownloadJob::PendingCommit> DownloadJob::pending_;
thread_local uint64_t DownloadJob::pendingBytes_ = 0;

DownloadJob::DownloadJob(std::shared_ptr<PackageState> package, std::vector<ManifestEntry> entries, int concurrency,
                         int retryCount)
    : package_(std::move(package)), cache_(package_->cache), concurrency_(concurrency), retryCount_(retryCount),
      syncWrites_(package_->cacheParameters.syncWrites), settings_(package_->Transfer()) {
    settings_.cancelB = &cancel;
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
    const int threads = std::max(1, std::min<int>(concurrency_, static_cast<int>(files_.size())));
    running_ = threads;
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { Worker(); });
}

void DownloadJob::Stop() {
    cancel = true;
    for (auto& thread : threads_)
        if (thread.joinable()) thread.join();
    threads_.clear();
}

void DownloadJob::Credit(int64_t delta) {
    bytes.fetch_add(delta, std::memory_order_relaxed);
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
        p.currentCount = doneCount.load();
        p.currentBytes = std::max<int64_t>(0, bytes.load());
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

void DownloadJob::WorkerDone() {
    if (running_.fetch_sub(1) != 1) return;
    // The last worker posts completion after every notification it or the others posted.
    const bool cancelled = cancel.load() || package_->cancelled.load();
    const int failed = failed_.load();
    std::string lastError;
    {
        std::lock_guard lock(errorMutex_);
        lastError = lastError_;
    }
    Engine::MainThread::Post([owner = owner_, cancelled, failed, lastError] {
        if (auto downloader = owner.lock()) downloader->Finish(cancelled, failed, lastError);
    });
}

void DownloadJob::Worker() {
    CurlEasy easy;
    for (;;) {
        if (settings_.Cancelled()) break;
        const size_t index = next_.fetch_add(1);
        if (index >= files_.size()) break;
        const auto& file = files_[index];
        bool ok = false;
        bool queued = false;  // verified, waiting for the batch flush
        std::string error = file.urls.empty() ? "no remote address" : "";
        for (int attempt = 0; attempt <= retryCount_ && !ok && !settings_.Cancelled(); ++attempt) {
            if (attempt > 0) {
                // A short pause before a retry, in steps so that a cancel is seen at once.
                for (int i = 0; i < attempt * 2 && !settings_.Cancelled(); ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            for (const auto& url : file.urls) {
                if (settings_.Cancelled()) break;
                if (TryOnce(easy, file, url, error, queued)) {
                    ok = true;
                    break;
                }
            }
        }
        if (settings_.Cancelled()) break;
        if (ok && queued) {
            if (pending_.size() >= CommitBatchFiles || pendingBytes_ >= CommitBatchBytes) CommitPending();
        } else if (ok) {
            doneCount.fetch_add(1);
            PostProgress();
        } else {
            failed_.fetch_add(1);
            std::string text = file.entry.fileName + " (" + file.entry.address + "): " + error;
            {
                std::lock_guard lock(errorMutex_);
                lastError_ = text;
            }
            PostError(file.entry.fileName, error);
        }
    }
    // Verified files still waiting are committed even after a cancel: they are whole and checked.
    CommitPending();
    WorkerDone();
}

void DownloadJob::CommitPending() {
    if (pending_.empty()) return;
    // syncfs flushes every verified file of the batch (and their folder) in one go; only then
    // do they get their cache names, so a power cut cannot leave a committed file without data.
    int dir = ::open(cache_->TempDir().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool flushed = dir >= 0 && ::syncfs(dir) == 0;
    const std::string flushError = flushed ? "" : std::strerror(errno);
    if (dir >= 0) ::close(dir);
    for (const auto& p : pending_) {
        std::string error;
        if (!flushed) error = p.partPath + ": cannot flush: " + flushError;
        else
            Commit(p.partPath, p.finalPath, p.size, error);
        if (error.empty()) {
            cache_->Add(p.key);
            doneCount.fetch_add(1);
            continue;
        }
        failed_.fetch_add(1);
        {
            std::lock_guard lock(errorMutex_);
            lastError_ = p.fileName + ": " + error;
        }
        PostError(p.fileName, error);
    }
    pending_.clear();
    pendingBytes_ = 0;
    PostProgress();
}

bool DownloadJob::TryOnce(CurlEasy& easy, const DownloadFile& file, const std::string& url, std::string& error,
                          bool& queued) {
    queued = false;
    const std::string key = file.entry.CacheKey();
    const std::string partPath = cache_->PartPath(key);
    const std::string finalPath = cache_->FilePath(key);
    if (cache_->Has(key)) return true;  // another downloader of this package got it meanwhile
    int fd = ::open(partPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = partPath + ": cannot open: " + std::strerror(errno);
        return false;
    }
    struct Closer {
        int& fd;
        ~Closer() {
            if (fd >= 0) ::close(fd);
        }
    } closer{fd};
    // One writer per partial file, also across downloaders and processes; the lock goes with
    // the descriptor. Polled, so that a cancel is still seen while another writer holds it.
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) break;  // no locking here: go on unlocked
        if (settings_.Cancelled()) {
            error = url + ": cancelled";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (cache_->Has(key)) {  // committed by the writer we waited for
        struct stat leftover {};
        if (::fstat(fd, &leftover) == 0 && leftover.st_size == 0) ::unlink(partPath.c_str());
        return true;
    }

    Sink sink;
    Sha256 hasher;
    sink.easy = easy.get();
    sink.fd = fd;
    sink.hasher = &hasher;
    sink.expected = file.entry.size;
    sink.job = this;
    sink.credit = [this, &sink](int64_t delta) {
        sink.credited += delta;
        Credit(delta);
    };
    auto uncredit = [&] {
        if (sink.credited) Credit(-sink.credited);
        sink.credited = 0;
    };

    // Resume: hash what an earlier try or run left, then ask only for the rest.
    struct stat st {};
    uint64_t have = (::fstat(fd, &st) == 0) ? static_cast<uint64_t>(st.st_size) : 0;
    if (have > file.entry.size || IsFileUrl(url)) {
        if (::ftruncate(fd, 0) != 0) {
            error = partPath + ": cannot truncate: " + std::strerror(errno);
            return false;
        }
        have = 0;
    }
    if (have > 0) {
        std::vector<char> buffer(1 << 18);
        uint64_t at = 0;
        while (at < have) {
            ssize_t n = ::pread(fd, buffer.data(), std::min<uint64_t>(buffer.size(), have - at), static_cast<off_t>(at));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            hasher.Update(buffer.data(), static_cast<size_t>(n));
            at += static_cast<uint64_t>(n);
        }
        have = at;
        if (::ftruncate(fd, static_cast<off_t>(have)) != 0) have = 0;
        sink.credit(static_cast<int64_t>(have));
    }
    sink.offset = have;

    if (have < file.entry.size) {
        easy.Prepare(url, settings_, 0);
        curl_easy_setopt(easy.get(), CURLOPT_BUFFERSIZE, 256L * 1024);
        curl_easy_setopt(easy.get(), CURLOPT_HEADERFUNCTION, &OnHeader);
        curl_easy_setopt(easy.get(), CURLOPT_HEADERDATA, &sink);
        curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, &OnBody);
        curl_easy_setopt(easy.get(), CURLOPT_WRITEDATA, &sink);
        std::string range;
        if (have > 0) {
            range = std::to_string(have) + "-";
            curl_easy_setopt(easy.get(), CURLOPT_RANGE, range.c_str());
        }
        CURLcode code = curl_easy_perform(easy.get());
        long status = 0;
        curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &status);
        // A range the server will not honour (416, or a Content-Range for other bytes) would
        // fail the same way on every try: the next try starts from nothing instead.
        if (have > 0 && (status == 416 || sink.badRange)) {
            if (::ftruncate(fd, 0) != 0) { /* the next try truncates when it finds the size odd */ }
        }
        if (!sink.error.empty()) {
            error = url + ": " + sink.error;
            uncredit();
            return false;
        }
        if (code != CURLE_OK) {
            error = easy.Describe(code, url, settings_);
            uncredit();  // the part file stays: the next try resumes it
            return false;
        }
        if (!IsFileUrl(url) && status != 200 && status != 206) {
            error = url + ": HTTP " + std::to_string(status);
            uncredit();
            return false;
        }
    }
    if (sink.offset != file.entry.size) {
        error = url + ": incomplete (" + std::to_string(sink.offset) + " of " + std::to_string(file.entry.size) +
                " bytes)";
        uncredit();
        return false;
    }
    const std::string digest = hasher.FinishHex();
    if (digest != file.entry.sha256) {
        // A wrong file must not be resumed: the next try starts from nothing.
        ::ftruncate(fd, 0);
        error = url + ": SHA-256 mismatch (expected " + file.entry.sha256 + ", got " + digest + ")";
        uncredit();
        return false;
    }
    if (syncWrites_) {
        if (::close(fd) != 0) {
            fd = -1;
            error = partPath + ": cannot write: " + std::strerror(errno);
            uncredit();
            return false;
        }
        fd = -1;
        // Committed in a batch after one flush to storage (CommitPending): one journal commit
        // for many files instead of one per file.
        pending_.push_back({partPath, finalPath, key, file.entry.fileName, file.entry.size});
        pendingBytes_ += file.entry.size;
        queued = true;
        return true;
    }
    // Renamed while the lock is held, so a writer waiting on it finds the entry committed.
    if (!Commit(partPath, finalPath, file.entry.size, error)) {
        uncredit();
        return false;
    }
    cache_->Add(key);
    return true;
}

bool DownloadJob::Commit(const std::string& partPath, const std::string& finalPath, uint64_t size, std::string& error) {
    if (::rename(partPath.c_str(), finalPath.c_str()) == 0) return true;
    const int err = errno;
    // Another writer (a second downloader or process) committed the same content first.
    struct stat st {};
    if (err == ENOENT && ::stat(finalPath.c_str(), &st) == 0 && static_cast<uint64_t>(st.st_size) == size) return true;
    error = finalPath + ": cannot commit: " + std::strerror(err);
    return false;
}

}  // namespace Assets::detail
