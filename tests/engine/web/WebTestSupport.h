#pragma once
// Shared pieces of the web request suites: a loopback HTTP server on a free port, and a fixture
// (the engine/log reset base of tests/support) that steps frames until requests finish.

#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/socket.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/engine/FrameLoop.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/WebRequest.h"
#include "tests/support/EngineTest.h"
#include "tests/support/StepUntil.h"

namespace WebTest {

// An httplib server bound to 127.0.0.1 on a port the system picks, run on its own thread.
class LoopbackServer {
public:
    explicit LoopbackServer(std::function<void(httplib::Server&)> routes,
                            std::unique_ptr<httplib::Server> server = std::make_unique<httplib::Server>(),
                            std::string scheme = "http")
        : server_(std::move(server)), scheme_(std::move(scheme)) {
        routes(*server_);
        // One request per connection: a kept-alive connection would hold one of the server's few
        // worker threads and starve the rest of a burst.
        server_->set_keep_alive_max_count(1);
        int listening = -1;
        server_->set_socket_options([&listening](int fd) {
            httplib::default_socket_options(fd);
            listening = fd;
        });
        port_ = server_->bind_to_any_port("127.0.0.1");
        if (port_ <= 0) throw std::runtime_error("cannot bind a loopback port");
        // The library listens with a backlog of 5; a burst of connections would then wait for SYN
        // retries. Listening again on Linux just raises the backlog.
        ::listen(listening, 256);
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        for (int i = 0; i < 2000 && !server_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackServer() {
        server_->stop();
        thread_.join();
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int Port() const { return port_; }
    std::string Url(const std::string& path) const {
        return scheme_ + "://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    std::unique_ptr<httplib::Server> server_;
    std::string scheme_;
    int port_ = 0;
    std::thread thread_;
};

class WebFixture : public TestSupport::EngineTest {
protected:
    // A peer that hangs up must not kill the test with SIGPIPE.
    static void SetUpTestSuite() { std::signal(SIGPIPE, SIG_IGN); }

    void TearDown() override {
        Engine::WebRequest::Shutdown();
        EngineTest::TearDown();
    }

    // Steps frames until the request is done or the real-time limit.
    static bool Finish(const std::shared_ptr<Engine::WebRequest>& request, double limitSeconds = 20) {
        return TestSupport::StepUntil([&] { return request->IsDone(); }, limitSeconds);
    }
    // Waits on real time alone, without stepping frames.
    static bool WaitFor(const std::function<bool()>& done, double limitSeconds = 10) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
};

}  // namespace WebTest
