#include "platform/assets/detail/Http.h"

#include <chrono>
#include <stdexcept>

#include "platform/engine/CurlOptions.h"

namespace Assets::detail {
namespace {

int XferInfo(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* settings = static_cast<const TransferSettings*>(user);
    return settings->Cancelled() ? 1 : 0;
}

struct MemorySink {
    std::string* body;
    uint64_t maxBytes;
    bool tooLarge = false;
};

size_t WriteToMemory(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<MemorySink*>(user);
    size_t n = size * count;
    if (sink->body->size() + n > sink->maxBytes) {
        sink->tooLarge = true;
        return 0;
    }
    sink->body->append(data, n);
    return n;
}

bool IsFileUrl(const std::string& url) { return url.rfind("file:", 0) == 0; }

}  // namespace

void EnsureCurl() {
    if (!Engine::CurlOptions::GlobalInit()) throw std::runtime_error("libcurl initialisation failed");
}

CurlEasy::CurlEasy() : handle_(curl_easy_init()) {
    if (!handle_) throw std::runtime_error("cannot create a libcurl handle");
    error_[0] = 0;
}

CurlEasy::~CurlEasy() { curl_easy_cleanup(handle_); }

void CurlEasy::Prepare(const std::string& url, const TransferSettings& settings, double timeoutSeconds) {
    curl_easy_reset(handle_);
    error_[0] = 0;
    curl_easy_setopt(handle_, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle_, CURLOPT_ERRORBUFFER, error_);
    // A CDN must not send us to other protocols or onto local files, nor around in circles.
    Engine::CurlOptions::ApplySafety(handle_);
    curl_easy_setopt(handle_, CURLOPT_CONNECTTIMEOUT, static_cast<long>(settings.connectTimeoutSeconds));
    if (settings.stallTimeoutSeconds > 0) {
        curl_easy_setopt(handle_, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(handle_, CURLOPT_LOW_SPEED_TIME, static_cast<long>(settings.stallTimeoutSeconds));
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
    std::string reason = error_[0] ? std::string(error_) : std::string(curl_easy_strerror(code));
    if (code == CURLE_OPERATION_TIMEDOUT) reason = "timed out (" + reason + ")";
    return url + ": " + reason;
}

FetchResult FetchFirst(const std::vector<std::string>& urls, uint64_t maxBytes, double timeoutSeconds,
                       const TransferSettings& settings) {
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
        MemorySink sink{&body, maxBytes};
        easy.Prepare(url, settings, remaining);
        curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, &WriteToMemory);
        curl_easy_setopt(easy.get(), CURLOPT_WRITEDATA, &sink);
        CURLcode code = curl_easy_perform(easy.get());
        long status = 0;
        curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &status);
        std::string failure;
        if (sink.tooLarge) failure = url + ": response larger than " + std::to_string(maxBytes) + " bytes";
        else if (code != CURLE_OK) failure = easy.Describe(code, url, settings);
        else if (!IsFileUrl(url) && (status < 200 || status > 299)) failure = url + ": HTTP " + std::to_string(status);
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
