#pragma once
// WebRequest: one GET of an http://, https:// or file:// address, awaited by a Routine.
//
//   auto request = Engine::WebRequest::Get(url, 10.0);   // 10 s for the whole request
//   co_await request;                                     // resumes in step 4 after completion
//   if (request->Succeeded()) Use(request->Text());
//   else Engine::Log::Warning(request->Url() + " -> " + request->Error());
//
// The transfer runs on the engine's network thread (one curl multi handle, started on first use),
// so it is never limited by the frame rate; only the completion is handed to the main thread, in
// step 4 of the frame after the transfer ended. Results are read on the main thread once IsDone().
//
// Lifetime: the caller's std::shared_ptr is the only owner. Releasing the last one while the
// request runs cancels it: the transfer is removed on the network thread and nothing is delivered.
// So keep the pointer for as long as you want the answer (a routine's local does that, and an
// abandoned routine releases it).
//
// A failure is a transport error (no connection, TLS certificate rejected, missing file), a
// timeout, or an HTTP status of 400 or more. A bad address, timeout or header never throws from
// Get: the request fails through the same completion path with a message that names it.
// Redirects are followed (at most CurlOptions::MaxRedirects, 5) to http or https addresses only.
// https verifies the peer's certificate and host name. A file:// address takes an absolute path
// ("file:///data/x.txt"; "file://data/x.txt" names a host and fails); a folder is a failure, not
// an empty file.
//
// The whole body is kept in memory, so it is bounded: at most `maxBodyBytes` (DefaultMaxBodyBytes
// unless the caller asks for less, as a small policy file should). A larger answer fails with a
// message naming the limit: refused before any body byte is stored when its Content-Length says
// so, else as soon as the bytes pass the limit (a chunked or endless body). Fine for texts and
// modules, not for large package files.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/AsyncOperation.h"

namespace Engine {

namespace detail {
struct WebOutcome;
class WebNetwork;
}  // namespace detail

class WebRequest final : public AsyncOperation {
    struct Token {};

public:
    // The largest body a request keeps unless it asks for less: room for the biggest hot-update
    // module, far below what a phone can hold twice.
    static constexpr std::uint64_t DefaultMaxBodyBytes = std::uint64_t{64} << 20;
    // How Error() begins for an answer over the body limit.
    static constexpr std::string_view TooLargePrefix = "The response is larger than the limit of ";

    // Starts a GET. `timeoutSeconds` bounds the whole request (connect, send, receive) and must be
    // a positive, finite number; none means no limit. `headers` are "Name: value" lines.
    // `maxBodyBytes` bounds the body kept (at least 1; see above).
    [[nodiscard]] static std::shared_ptr<WebRequest> Get(std::string url, std::optional<double> timeoutSeconds = {},
                                                         std::vector<std::string> headers = {},
                                                         std::uint64_t maxBodyBytes = DefaultMaxBodyBytes);

    // Stops the network thread: running requests fail with "aborted" (delivered on the main thread
    // as usual), and the next Get starts the thread again. For tests; the thread also stops by
    // itself at process exit.
    static void Shutdown();

    // Only Get creates requests (the token keeps the constructor out of reach).
    WebRequest(Token, std::string url);
    ~WebRequest() override;

    const std::string& Url() const { return url_; }

    // The accessors below read the result; before IsDone() they give the empty defaults.
    bool Succeeded() const { return succeeded_; }
    // The final HTTP status, 0 when there was none (file://, or no answer).
    int Status() const { return status_; }
    // Empty on success; else the transport's description, "HTTP 404" for an error status, or the
    // body limit that the answer passed.
    const std::string& Error() const { return error_; }
    bool IsTimeout() const { return timeout_; }
    // The body as received (also for an error status, when the server sent one).
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
    // The body bytes as a string, undecoded.
    std::string Text() const { return std::string(bytes_.begin(), bytes_.end()); }

private:
    friend class detail::WebNetwork;
    // Main thread: takes the outcome over and completes the operation.
    void Finish(detail::WebOutcome&& outcome);

    std::string url_;
    std::uint64_t transferId_ = 0;  // 0 while no transfer was handed to the network thread
    bool succeeded_ = false;
    int status_ = 0;
    bool timeout_ = false;
    std::string error_;
    std::vector<std::uint8_t> bytes_;
};

}  // namespace Engine
