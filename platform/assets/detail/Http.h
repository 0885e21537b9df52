#pragma once
// The package manager's own transfer layer on libcurl: one easy handle per worker thread,
// blocking transfers that stop when a cancel flag is raised. Internal to platform/assets.
//
// Errors are texts that name the address ("<url>: HTTP 404", "<url>: timed out ...").

#include <curl/curl.h>

#include <atomic>
#include <cstdint>
#include <functional>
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
// of its own so that the thread can do other work while a request is out.
//
// Things a caller could get wrong: the work set with SetWhileWaiting runs inside Perform, on the
// calling thread, at most once per transfer and only while that transfer waits for its answer;
// it must not start a transfer on this handle, and must not throw (what it throws is dropped).
class CurlEasy final {
public:
    CurlEasy();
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
    std::function<void()> whileWaiting_;
    char error_[CURL_ERROR_SIZE];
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
