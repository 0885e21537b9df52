#include "platform/assets/detail/Http.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/engine/CurlOptions.h"

namespace Assets::detail {
namespace {

int XferInfo(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* settings = static_cast<const TransferSettings*>(user);
    return settings->Cancelled() ? 1 : 0;
}

// The body of one answer. One that announces its size gets one allocation of it (at most
// maxBytes: curl refused larger ones), so a manifest of hundreds of megabytes is not doubled while
// its string grows. One without a size is kept in pieces that never move (full ones go to
// `pieces`) and joined once complete: an endless answer is refused having touched about the
// limit's worth of memory, where a growing string would briefly hold a copy of nearly all of it.
struct MemorySink {
    static constexpr size_t PieceBytes = 4 << 20;

    MemorySink(CURL* handle, std::string* into, uint64_t limit, size_t spare)
        : easy(handle), body(into), maxBytes(limit), spareCapacity(spare) {}

    CURL* easy;
    std::string* body;
    uint64_t maxBytes;
    size_t spareCapacity;
    bool tooLarge = false;
    bool reserved = false;
    bool sized = false;  // the body was reserved for the announced size
    std::vector<std::string> pieces;
    uint64_t received = 0;

    // The whole body in `*body`, with room for the spare capacity after it.
    void Join() {
        if (pieces.empty()) return;
        std::string whole;
        whole.reserve(static_cast<size_t>(received) + spareCapacity);
        for (const auto& piece : pieces) whole += piece;
        whole += *body;
        pieces.clear();
        *body = std::move(whole);
    }
};

// Makes room in `sink.body` for `n` more bytes (see MemorySink).
void MakeRoom(MemorySink& sink, size_t n) {
    std::string& body = *sink.body;
    if (!sink.reserved) {
        sink.reserved = true;
        curl_off_t length = -1;
        if (curl_easy_getinfo(sink.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length > 0 &&
            static_cast<uint64_t>(length) <= sink.maxBytes) {
            body.reserve(static_cast<size_t>(length) + sink.spareCapacity);
            sink.sized = true;
        }
    }
    if (sink.sized || body.size() + n <= body.capacity()) return;
    if (body.size() + n <= MemorySink::PieceBytes) {
        body.reserve(std::max(2 * body.capacity(), body.size() + n));  // small answers: one string
        return;
    }
    sink.pieces.push_back(std::move(body));
    body = std::string();
    body.reserve(std::max(MemorySink::PieceBytes, n));
}

size_t WriteToMemory(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<MemorySink*>(user);
    size_t n = size * count;
    if (n > sink->maxBytes - sink->received) {
        sink->tooLarge = true;
        return 0;
    }
    try {
        MakeRoom(*sink, n);
        sink->body->append(data, n);
        sink->received += n;
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return n;
}

// A failure of the multi handle itself, as the transfer's result: out of memory, or the wait for
// the socket failing (counted as a failed receive, which the next try resumes).
CURLcode TransferCode(CURLMcode code) {
    return code == CURLM_OUT_OF_MEMORY ? CURLE_OUT_OF_MEMORY : CURLE_RECV_ERROR;
}

}  // namespace

void EnsureCurl() {
    if (!Engine::CurlOptions::GlobalInit()) throw std::runtime_error("libcurl initialisation failed");
}

CurlEasy::CurlEasy() : CurlEasy(nullptr) {}

CurlEasy::CurlEasy(CURLM* shared) : handle_(curl_easy_init()), multi_(shared), ownsMulti_(shared == nullptr) {
    if (!handle_) throw std::runtime_error("cannot create a libcurl handle");
    error_[0] = 0;
}

CurlEasy::~CurlEasy() {
    if (ownsMulti_) curl_multi_cleanup(multi_);
    curl_easy_cleanup(handle_);
}

CURLcode CurlEasy::Perform() {
    if (!multi_ && !(multi_ = curl_multi_init())) return CURLE_OUT_OF_MEMORY;
    if (curl_multi_add_handle(multi_, handle_) != CURLM_OK) return CURLE_FAILED_INIT;
    CURLcode result = CURLE_OK;
    bool waited = false;
    for (int running = 1;;) {
        if (const CURLMcode code = curl_multi_perform(multi_, &running); code != CURLM_OK) {
            result = TransferCode(code);
            break;
        }
        if (running == 0) break;
        if (!waited && whileWaiting_) {
            // The request is out (or the connection is being made): the server works meanwhile,
            // so the answer is often in by the time this is done and the thread need not sleep.
            waited = true;
            try {
                whileWaiting_();
            } catch (const std::exception&) {
                // Out of memory in the caller's work: the transfer goes on regardless.
            }
            continue;
        }
        // Bounded by libcurl's own timers (time limits, the speed floor, the progress callback).
        if (const CURLMcode code = curl_multi_poll(multi_, nullptr, 0, 1000, nullptr); code != CURLM_OK) {
            result = TransferCode(code);
            break;
        }
    }
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &left))
        if (message->msg == CURLMSG_DONE && message->easy_handle == handle_) result = message->data.result;
    curl_multi_remove_handle(multi_, handle_);
    return result;
}

TransferLanes::TransferLanes(int count) : multi_(curl_multi_init()) {
    if (!multi_) throw std::runtime_error("cannot create a libcurl multi handle");
    // A connection per transfer, as with a handle per thread: two lanes to one host are not
    // multiplexed over one connection (which would also share one connection's speed).
    curl_multi_setopt(multi_, CURLMOPT_PIPELINING, CURLPIPE_NOTHING);
    try {
        lanes_.resize(static_cast<size_t>(std::max(1, count)));
        for (auto& lane : lanes_) lane.easy = std::make_unique<CurlEasy>(multi_);
    } catch (...) {
        lanes_.clear();
        curl_multi_cleanup(multi_);
        throw;
    }
}

TransferLanes::~TransferLanes() {
    for (int i = 0; i < Count(); ++i) Abandon(i);
    lanes_.clear();  // the handles go before the multi handle that drove them
    curl_multi_cleanup(multi_);
}

CURLcode TransferLanes::Start(int lane) {
    Lane& l = lanes_[static_cast<size_t>(lane)];
    if (l.busy) return CURLE_FAILED_INIT;
    if (const CURLMcode code = curl_multi_add_handle(multi_, l.easy->get()); code != CURLM_OK)
        return code == CURLM_OUT_OF_MEMORY ? CURLE_OUT_OF_MEMORY : CURLE_FAILED_INIT;
    l.busy = true;
    ++running_;
    return CURLE_OK;
}

void TransferLanes::Abandon(int lane) {
    Lane& l = lanes_[static_cast<size_t>(lane)];
    if (!l.busy) return;
    curl_multi_remove_handle(multi_, l.easy->get());
    l.busy = false;
    --running_;
}

void TransferLanes::Collect(std::vector<Ended>& ended) {
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        for (size_t i = 0; i < lanes_.size(); ++i) {
            if (!lanes_[i].busy || lanes_[i].easy->get() != message->easy_handle) continue;
            const CURLcode code = message->data.result;  // `message` is gone once the handle is removed
            curl_multi_remove_handle(multi_, message->easy_handle);
            lanes_[i].busy = false;
            --running_;
            ended.push_back({static_cast<int>(i), code});
            break;
        }
    }
}

void TransferLanes::Run(int waitMs, std::vector<Ended>& ended) {
    ended.clear();
    if (running_ == 0) return;
    int running = 0;
    CURLMcode code = curl_multi_perform(multi_, &running);
    if (code == CURLM_OK) Collect(ended);
    if (code == CURLM_OK && ended.empty() && running > 0) {
        // Bounded by libcurl's own timers (time limits, the speed floor, the progress callback).
        code = curl_multi_poll(multi_, nullptr, 0, waitMs, nullptr);
        if (code == CURLM_OK) code = curl_multi_perform(multi_, &running);
        if (code == CURLM_OK) Collect(ended);
    }
    if (code == CURLM_OK) return;
    // The multi handle itself failed: every transfer under way ends with that.
    for (size_t i = 0; i < lanes_.size(); ++i) {
        if (!lanes_[i].busy) continue;
        curl_multi_remove_handle(multi_, lanes_[i].easy->get());
        lanes_[i].busy = false;
        --running_;
        ended.push_back({static_cast<int>(i), TransferCode(code)});
    }
}

void CurlEasy::Prepare(const std::string& url, const TransferSettings& settings, double timeoutSeconds) {
    curl_easy_reset(handle_);
    error_[0] = 0;
    curl_easy_setopt(handle_, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle_, CURLOPT_ERRORBUFFER, error_);
    // A CDN must not send us to other protocols or onto local files, nor around in circles.
    Engine::CurlOptions::ApplySafety(handle_);
    curl_easy_setopt(handle_, CURLOPT_CONNECTTIMEOUT, static_cast<long>(settings.connectTimeoutSeconds));
    if (settings.speedFloorSeconds > 0) {
        curl_easy_setopt(handle_, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(std::max(1, settings.speedFloorBytesPerSecond)));
        curl_easy_setopt(handle_, CURLOPT_LOW_SPEED_TIME, static_cast<long>(settings.speedFloorSeconds));
    }
    if (timeoutSeconds > 0) {
        long ms = static_cast<long>(timeoutSeconds * 1000);
        curl_easy_setopt(handle_, CURLOPT_TIMEOUT_MS, ms < 1 ? 1L : ms);
    }
    curl_easy_setopt(handle_, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle_, CURLOPT_XFERINFOFUNCTION, &XferInfo);
    curl_easy_setopt(handle_, CURLOPT_XFERINFODATA, &settings);
    curl_easy_setopt(handle_, CURLOPT_USERAGENT, "Tarmac-Assets/1");
}

std::string CurlEasy::Describe(CURLcode code, const std::string& url, const TransferSettings& settings) const {
    if (code == CURLE_ABORTED_BY_CALLBACK && settings.Cancelled()) return url + ": cancelled";
    std::string reason = Engine::CurlOptions::DescribeFailure(handle_, code, error_);
    if (code == CURLE_OPERATION_TIMEDOUT) reason = "timed out (" + reason + ")";
    return url + ": " + reason;
}

double TransferSettings::TimeLimitSeconds(uint64_t bytes) const {
    if (speedFloorSeconds <= 0) return 0;
    return connectTimeoutSeconds + speedFloorSeconds +
           static_cast<double>(bytes) / static_cast<double>(std::max(1, speedFloorBytesPerSecond));
}

FetchResult FetchFirst(const std::vector<std::string>& urls, uint64_t maxBytes, double timeoutSeconds,
                       const TransferSettings& settings, size_t spareCapacity) {
    EnsureCurl();
    FetchResult result;
    if (urls.empty()) {
        result.error = "no remote address";
        return result;
    }
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(timeoutSeconds > 0 ? timeoutSeconds : 0));
    CurlEasy easy;
    for (const auto& url : urls) {
        if (settings.Cancelled()) {
            result.error += (result.error.empty() ? "" : "; ") + url + ": cancelled";
            break;
        }
        double remaining = 0;
        if (timeoutSeconds > 0) {
            remaining = std::chrono::duration<double>(deadline - Clock::now()).count();
            if (remaining <= 0) {
                result.error += (result.error.empty() ? "" : "; ") + url + ": timed out (request time limit reached)";
                break;
            }
        }
        std::string body;
        MemorySink sink(easy.get(), &body, maxBytes, spareCapacity);
        easy.Prepare(url, settings, remaining);
        curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, &WriteToMemory);
        curl_easy_setopt(easy.get(), CURLOPT_WRITEDATA, &sink);
        // An answer that announces more is refused before its body arrives.
        curl_easy_setopt(easy.get(), CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes));
        CURLcode code = easy.Perform();
        long status = 0;
        curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &status);
        std::string failure;
        if (sink.tooLarge || code == CURLE_FILESIZE_EXCEEDED) failure = url + ": response larger than " + std::to_string(maxBytes) + " bytes";
        else if (code != CURLE_OK) failure = easy.Describe(code, url, settings);
        else if (!IsFileUrl(url) && (status < 200 || status > 299)) failure = url + ": HTTP " + std::to_string(status);
        if (failure.empty()) {
            try {
                sink.Join();
            } catch (const std::bad_alloc&) {
                failure = url + ": out of memory for the answer";
            }
        }
        if (failure.empty()) {
            result.ok = true;
            result.body = std::move(body);
            result.url = url;
            result.error.clear();
            return result;
        }
        result.error += (result.error.empty() ? "" : "; ") + failure;
    }
    return result;
}

}  // namespace Assets::detail
