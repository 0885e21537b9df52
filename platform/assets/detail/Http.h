#pragma once
// The package manager's own transfer layer on libcurl: a worker thread's handles, for one blocking
// transfer at a time (CurlEasy) or several at once (TransferLanes); every transfer stops when a
// cancel flag is raised. Internal to platform/assets.
//
// Errors are texts that name the address ("<url>: HTTP 404", "<url>: timed out ...").

#include <curl/curl.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Assets::detail {

// Once per process, before any transfer (thread-safe); throws std::runtime_error when libcurl
// cannot start.
void EnsureCurl();

// A file:// address: answers without a status line, and without ranges.
inline bool IsFileUrl(const std::string& url) { return url.rfind("file:", 0) == 0; }

struct TransferSettings {
    int connectTimeoutSeconds = 15;
    // The speed floor: a transfer slower than speedFloorBytesPerSecond for speedFloorSeconds fails
    // as a timeout (0 seconds: no floor). See CacheFileSystemParameters.
    int speedFloorBytesPerSecond = 4096;
    int speedFloorSeconds = 30;
    // Raising either flag stops the transfer within about a second. Relaxed loads: a flag only
    // ever goes from false to true, and the transfer needs no other data from whoever raised it.
    // The package's flag, raised when the package manager is destroyed (PackageState::cancelled).
    const std::atomic<bool>* packageCancelled = nullptr;
    // The downloader's own stop flag (ResourceDownloader::CancelDownload); null for the one-off
    // version and manifest requests.
    const std::atomic<bool>* downloadCancelled = nullptr;
    bool Cancelled() const {
        return (packageCancelled && packageCancelled->load(std::memory_order_relaxed)) ||
               (downloadCancelled && downloadCancelled->load(std::memory_order_relaxed));
    }
    // The time limit of a transfer of `bytes`: connecting, one window of the floor, and the bytes
    // at the floor's speed. A server that keeps just above the floor cannot stretch a file past
    // it; 0 (no limit) without a floor.
    double TimeLimitSeconds(uint64_t bytes) const;
};

// One reusable easy handle (keeps its connection alive between files), driven by a multi handle
// of its own (made at its first transfer) so that the thread can do other work while a request is
// out, or by the multi handle of the TransferLanes it belongs to.
//
// Things a caller could get wrong: the work set with SetWhileWaiting runs inside Perform, on the
// calling thread, at most once per transfer and only while that transfer waits for its answer;
// it must not start a transfer on this handle, and must not throw (what it throws is dropped).
// Perform on a lane's handle drives the lanes' multi handle: only while no lane has a transfer.
class CurlEasy final {
public:
    CurlEasy();
    // Driven by `shared` (a TransferLanes' multi handle, which outlives this handle).
    explicit CurlEasy(CURLM* shared);
    ~CurlEasy();
    CurlEasy(const CurlEasy&) = delete;
    CurlEasy& operator=(const CurlEasy&) = delete;
    CURL* get() const { return handle_; }
    // Resets the handle and sets the options every transfer shares: Engine::CurlOptions' safety
    // set, the settings' timeouts and cancel flags.
    void Prepare(const std::string& url, const TransferSettings& settings, double timeoutSeconds);
    // Runs the transfer Prepare and the caller's own options set up, to its end, like
    // curl_easy_perform. Once the request is out, the while-waiting work runs (when set).
    CURLcode Perform();
    // Work for the time a request is out; empty for none.
    void SetWhileWaiting(std::function<void()> work) { whileWaiting_ = std::move(work); }
    char* ErrorBuffer() { return error_; }
    // "<url>: <reason>" for a failed perform.
    std::string Describe(CURLcode code, const std::string& url, const TransferSettings& settings) const;

private:
    CURL* handle_;
    CURLM* multi_;  // holds the connection and DNS caches between transfers
    bool ownsMulti_;
    std::function<void()> whileWaiting_;
    char error_[CURL_ERROR_SIZE];
};

// Several transfers at once on one thread: `count` handles (lanes) driven by one multi handle,
// which also keeps the connections they share. A lane's transfer is set up on its handle
// (CurlEasy::Prepare and the caller's options), started with Start, and driven by Run, which hands
// back the lanes whose transfers ended. One thread wakes up for whichever of them has data, where
// a thread per transfer would sleep and wake once per file.
//
//   TransferLanes lanes(4);
//   lanes.Easy(0).Prepare(url, settings, limit); ...options...; lanes.Start(0);
//   std::vector<TransferLanes::Ended> ended;
//   while (lanes.Running() > 0) { lanes.Run(1000, ended); for (auto e : ended) ...; }
//
// Things a caller could get wrong: a lane's handle and whatever its callbacks write into must stay
// untouched until Run reports the lane ended; a blocking CurlEasy::Perform on a lane's handle is
// only for a moment when no lane runs (it would drive, and swallow, the others).
class TransferLanes final {
public:
    struct Ended {
        int lane;
        CURLcode code;
    };

    explicit TransferLanes(int count);  // throws std::runtime_error when libcurl cannot make one
    ~TransferLanes();
    TransferLanes(const TransferLanes&) = delete;
    TransferLanes& operator=(const TransferLanes&) = delete;

    int Count() const { return static_cast<int>(lanes_.size()); }
    CurlEasy& Easy(int lane) { return *lanes_[static_cast<size_t>(lane)].easy; }
    bool Busy(int lane) const { return lanes_[static_cast<size_t>(lane)].busy; }
    int Running() const { return running_; }
    // Starts the transfer set up on the lane's handle: CURLE_OK, or why it could not start (the
    // lane stays idle).
    CURLcode Start(int lane);
    // Drives every transfer under way; when none ended at once, waits up to `waitMs` (less when
    // libcurl's own timers say so) for one to. `ended` gets the lanes whose transfers ended, now
    // idle again, with each transfer's result.
    void Run(int waitMs, std::vector<Ended>& ended);
    // Stops the lane's transfer where it is, reporting nothing: its callbacks run no more.
    void Abandon(int lane);

private:
    struct Lane {
        std::unique_ptr<CurlEasy> easy;
        bool busy = false;
    };
    void Collect(std::vector<Ended>& ended);

    CURLM* multi_;
    std::vector<Lane> lanes_;
    int running_ = 0;
};

struct FetchResult {
    bool ok = false;
    // Reserved from the Content-Length, so a large body is never copied to grow; without one,
    // kept in pieces while it arrives and joined once.
    std::string body;
    std::string url;    // the address that answered
    std::string error;  // every address's failure, "; "-separated
};

// Downloads the first address that answers 2xx (or a file:// address that exists), trying them in
// order. `timeoutSeconds` (0: none) limits all addresses together; bodies over `maxBytes` fail,
// before any byte is kept when the Content-Length says so. A body of a stated length gets
// `spareCapacity` bytes of capacity after it (a parser's padding).
FetchResult FetchFirst(const std::vector<std::string>& urls, uint64_t maxBytes, double timeoutSeconds,
                       const TransferSettings& settings, size_t spareCapacity = 0);

}  // namespace Assets::detail
