#pragma once
// TestSupport::LoopbackServer: the one in-process HTTP server of the suites, an httplib server on
// a loopback address (127.0.0.1 unless asked for another 127.0.0.x) and a port the system picks,
// run on its own thread from construction to destruction.
//
//   TestSupport::LoopbackServer server([](httplib::Server& s) { s.Get("/a", ...); });
//   auto request = Engine::WebRequest::Get(server.Url("/a"));
//
// The constructor returns once the server accepts connections; a port that cannot be bound or a
// server that does not start within its real-time limit throws std::runtime_error, which fails
// the test with that message. The destructor stops the server and joins its thread.
//
// Things a caller could get wrong:
// - Routes belong in the constructor's `routes`. Serve and Server().Get add routes to a running
//   server: only before the first request that could reach them is sent.
// - One request per connection: a kept-alive connection would hold one of the server's few worker
//   threads and starve the rest of a burst, and stopping would wait for it.
// - The suites that link this get httplib's TLS and compression switches with it (the installed
//   library was built with them); an https server is an httplib::SSLServer passed in `setup`.

#include <httplib.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace TestSupport {

struct LoopbackSetup {
    std::string address = "127.0.0.1";              // must be a 127.x.x.x address
    std::unique_ptr<httplib::Server> server = nullptr;  // a plain httplib::Server when empty
    std::string scheme = "http";                    // "https" with an httplib::SSLServer
    double startSeconds = 10;                       // real time allowed for the server to start
};

class LoopbackServer final {
public:
    using Routes = std::function<void(httplib::Server&)>;

    explicit LoopbackServer(const Routes& routes = {}, LoopbackSetup setup = {});
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int Port() const { return port_; }
    // "scheme://address:port", without a trailing slash.
    std::string Root() const;
    // Root() followed by `path` ("/a/b").
    std::string Url(const std::string& path) const { return Root() + path; }
    httplib::Server& Server() { return *server_; }

    // Answers GET `path` with `body` and `status`, counting the requests in Hits().
    void Serve(const std::string& path, std::string body, int status = 200,
               std::string type = "application/json");
    int Hits() const { return hits_.load(); }

private:
    void Bind();
    void WaitUntilRunning(double seconds);
    void StopAndJoin();

    std::unique_ptr<httplib::Server> server_;
    std::string address_;
    std::string scheme_;
    int port_ = 0;
    int listening_ = -1;
    std::thread thread_;
    std::atomic<int> hits_{0};
};

}  // namespace TestSupport
