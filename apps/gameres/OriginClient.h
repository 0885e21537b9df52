#pragma once
// OriginClient: blocking HTTP requests to a CDN origin for `gameres publish` and `gameres
// prune`: HEAD, GET, PUT and the WebDAV methods MKCOL, COPY and DELETE, each retried on failures
// that may pass.
//
//   GameRes::OriginClient origin(target, {.retries = 3});
//   auto head = origin.Head("v2/" + fileName);
//   if (head.status == 404) origin.Put("v2/" + fileName, bytes);
//
// Paths are relative to the target's base address; callers pass only validated names (versions,
// manifest file names, root record names), so nothing here escapes them. The password goes to
// libcurl apart from the address and only with the write methods, and no address this class
// reports contains it.
//
// Retried: no answer (connection refused or reset, a timeout), HTTP 408, 429 and 5xx, up to
// `retries` more times with a growing pause. Any other answer comes back at once for the caller
// to judge (404 on a HEAD is an answer, not a failure).
//
// One instance per thread: it owns one libcurl handle, which keeps its connection alive between
// requests.

#include <cstdint>
#include <string>
#include <string_view>

#include "apps/gameres/PublishTarget.h"

namespace GameRes {

struct OriginSettings {
    int retries = 3;
    int connectTimeoutSeconds = 15;
    // A transfer that moves no byte for this long fails (and is retried).
    int stallTimeoutSeconds = 30;
    double firstRetryDelaySeconds = 0.2;  // doubled after each retry, at most 5 s
};

struct OriginResponse {
    long status = 0;             // the HTTP status; 0 when nothing answered
    std::string body;            // GET: the body, at most the bound asked for
    int64_t contentLength = -1;  // the Content-Length answered, -1 when absent
    bool truncated = false;      // GET: the body was longer than the bound
    std::string error;           // no answer: why, naming the address (without credentials)
    bool Answered() const { return status != 0; }
};

class OriginClient final {
public:
    OriginClient(PublishTarget target, OriginSettings settings);
    ~OriginClient();
    OriginClient(const OriginClient&) = delete;
    OriginClient& operator=(const OriginClient&) = delete;

    OriginResponse Head(std::string_view path);
    // `path` may carry a query ("GameRes.version?t=..."); bodies over `maxBytes` are cut off
    // and flagged `truncated`.
    OriginResponse Get(std::string_view path, uint64_t maxBytes);
    OriginResponse Put(std::string_view path, std::string_view bytes);
    // Creates the folder `path` (ending in "/"); the origin answers 405 when it exists.
    OriginResponse MakeFolder(std::string_view path);
    // Server-side copy of `from` to `to` (both below the base), replacing `to`. The folder of
    // `to` must exist.
    OriginResponse Copy(std::string_view from, std::string_view to);
    // A path ending in "/" deletes a folder with everything in it.
    OriginResponse Delete(std::string_view path);

    const PublishTarget& Target() const { return target_; }

private:
    struct Request;
    OriginResponse Perform(const Request& request);
    OriginResponse PerformOnce(const Request& request);

    PublishTarget target_;
    OriginSettings settings_;
    void* handle_;
};

// "HTTP <status>" or the transport error of a response, for messages.
std::string Describe(const OriginResponse& response);

}  // namespace GameRes
