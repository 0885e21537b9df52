/*
 * Turns each public call into a Request and runs it as one blocking libcurl transfer, repeated
 * while the outcome looks temporary. Perform owns the retry loop; PerformOnce sets up the shared
 * handle from scratch, lets Collect and Feed move the bodies, and fills the response. A failed
 * transfer is not thrown but returned with status 0 and an error text, so callers must check the
 * response.
 */
#include "apps/gameres/OriginClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace GameRes {

namespace {

// Bodies of answers to anything but a GET (error pages) are kept up to this size, for messages.
constexpr uint64_t MaxOtherBody = 16 * 1024;

struct Sink {
    std::string* body;
    uint64_t maxBytes;
    bool truncated = false;
};

// Keeps at most maxBytes of the body. With a bound of 16384, 16000 bytes held and 1000 arriving,
// room is 384: that much is appended and truncated is set. A body that fits exactly is not
// flagged. Returning less than n would make libcurl abort the transfer.
size_t Collect(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const size_t n = size * count;
    const uint64_t room = sink->maxBytes > sink->body->size() ? sink->maxBytes - sink->body->size() : 0;
    if (n > room) sink->truncated = true;
    sink->body->append(data, static_cast<size_t>(std::min<uint64_t>(n, room)));
    return n;  // the rest is read and dropped: the connection stays usable
}

struct Source {
    std::string_view bytes;
    size_t offset = 0;
};

// Hands libcurl the next piece of the upload. Once offset reaches the end it returns 0, which
// libcurl takes as the end of the body.
size_t Feed(char* buffer, size_t size, size_t count, void* user) {
    auto* source = static_cast<Source*>(user);
    const size_t n = std::min(size * count, source->bytes.size() - source->offset);
    std::copy_n(source->bytes.data() + source->offset, n, buffer);
    source->offset += n;
    return n;
}

// libcurl calls this when it has to send the body again, for example after a reused connection
// turned out to be dead. An offset equal to the size is accepted and leaves nothing to feed.
int Rewind(void* user, curl_off_t offset, int origin) {
    auto* source = static_cast<Source*>(user);
    if (origin != SEEK_SET || offset < 0 || static_cast<size_t>(offset) > source->bytes.size()) return CURL_SEEKFUNC_FAIL;
    source->offset = static_cast<size_t>(offset);
    return CURL_SEEKFUNC_OK;
}

bool Retryable(const OriginResponse& response) {
    return !response.Answered() || response.status == 408 || response.status == 429 || response.status >= 500;
}

}  // namespace

// The upload is a view, so the caller's bytes must live until Perform returns, retries included.
// hasUpload is separate from it so that an empty file is still sent as a PUT body of length 0.
// destination and depth hold whole header lines, or nothing.
struct OriginClient::Request {
    const char* method;
    std::string path;
    std::string_view upload{};   // PUT body
    bool hasUpload = false;
    bool noBody = false;         // HEAD
    bool authenticated = false;  // the write methods
    uint64_t maxBytes = MaxOtherBody;
    std::string destination{};   // COPY
    std::string depth{};         // DELETE of a folder
};

OriginClient::OriginClient(PublishTarget target, OriginSettings settings)
    : target_(std::move(target)), settings_(settings) {
    // libcurl's global setup must come before the first handle and runs once per process, however
    // many clients are created.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    handle_ = curl_easy_init();
    if (!handle_) throw std::runtime_error("cannot create a libcurl handle");
}

OriginClient::~OriginClient() { curl_easy_cleanup(static_cast<CURL*>(handle_)); }

OriginResponse OriginClient::Head(std::string_view path) {
    return Perform({.method = "HEAD", .path = std::string(path), .noBody = true});
}

OriginResponse OriginClient::Get(std::string_view path, uint64_t maxBytes) {
    return Perform({.method = "GET", .path = std::string(path), .maxBytes = maxBytes});
}

OriginResponse OriginClient::Put(std::string_view path, std::string_view bytes) {
    return Perform({.method = "PUT", .path = std::string(path), .upload = bytes, .hasUpload = true, .authenticated = true});
}

OriginResponse OriginClient::MakeFolder(std::string_view path) {
    return Perform({.method = "MKCOL", .path = std::string(path), .authenticated = true});
}

OriginResponse OriginClient::Copy(std::string_view from, std::string_view to) {
    // No Overwrite header is sent, and WebDAV then replaces an existing destination.
    return Perform({.method = "COPY", .path = std::string(from), .authenticated = true,
                    .destination = "Destination: " + target_.Url(to)});
}

OriginResponse OriginClient::Delete(std::string_view path) {
    const bool folder = !path.empty() && path.back() == '/';
    return Perform({.method = "DELETE", .path = std::string(path), .authenticated = true,
                    .depth = folder ? "Depth: infinity" : ""});
}

OriginResponse OriginClient::Perform(const Request& request) {
    double delay = settings_.firstRetryDelaySeconds;
    OriginResponse response = PerformOnce(request);
    // With 3 retries and a first delay of 0.2 s, up to four requests are made, with pauses of 0.2,
    // 0.4 and 0.8 s. The last response is returned even if it is still retryable. A repeated
    // DELETE can answer 404 because an earlier attempt succeeded but its answer was lost.
    for (int retry = 0; retry < settings_.retries && Retryable(response); ++retry) {
        std::this_thread::sleep_for(std::chrono::duration<double>(delay));
        delay = std::min(delay * 2, 5.0);
        response = PerformOnce(request);
    }
    return response;
}

OriginResponse OriginClient::PerformOnce(const Request& request) {
    CURL* curl = static_cast<CURL*>(handle_);
    // Clears every option of the previous request, such as its password, upload or no-body mode,
    // but keeps the open connections for reuse.
    curl_easy_reset(curl);
    const std::string url = target_.Url(request.path);
    char error[CURL_ERROR_SIZE] = {};
    OriginResponse response;
    Sink sink{&response.body, request.maxBytes};
    Source source{request.upload};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(settings_.connectTimeoutSeconds));
    // Below 1 byte per second for the stall time, the transfer fails. There is no limit on the
    // total time, so a large upload may take as long as it keeps moving.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(settings_.stallTimeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Tarmac-GameRes-Publish/1");
    // This changes only the method word; NOBODY and UPLOAD below decide how the transfer behaves.
    // Without NOBODY, a HEAD would wait for a body that never comes.
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    if (request.noBody) curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    if (request.hasUpload) {
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, &Feed);
        curl_easy_setopt(curl, CURLOPT_READDATA, &source);
        curl_easy_setopt(curl, CURLOPT_SEEKFUNCTION, &Rewind);
        curl_easy_setopt(curl, CURLOPT_SEEKDATA, &source);
        curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(request.upload.size()));
    }
    // The password travels only with the write methods, and apart from the address so that no
    // message built from the address can show it. No redirect is followed.
    const auto& credentials = target_.Credentials();
    if (request.authenticated && !credentials.Empty()) {
        curl_easy_setopt(curl, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
        curl_easy_setopt(curl, CURLOPT_USERNAME, credentials.user.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, credentials.password.c_str());
    }
    // The list stays null when neither header is set, which means no extra headers. libcurl does
    // not copy the list, so it is freed only after the transfer, and before the error check so
    // that both paths release it.
    curl_slist* headers = nullptr;
    for (const auto& header : {request.destination, request.depth})
        if (!header.empty()) headers = curl_slist_append(headers, header.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    const CURLcode code = curl_easy_perform(curl);
    curl_slist_free_all(headers);
    // The status is read only after a complete transfer. A connection lost halfway through a body
    // therefore counts as no answer and is retried, even if a status line had arrived.
    if (code != CURLE_OK) {
        response.error = url + ": " + (error[0] ? std::string(error) : std::string(curl_easy_strerror(code)));
        return response;
    }
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
    // Stays -1 when the origin states no length. For a HEAD it is the size announced for the file,
    // although no body is received.
    curl_off_t length = -1;
    curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    response.contentLength = length;
    response.truncated = sink.truncated;
    return response;
}

std::string Describe(const OriginResponse& response) {
    return response.Answered() ? "HTTP " + std::to_string(response.status) : response.error;
}

}  // namespace GameRes
