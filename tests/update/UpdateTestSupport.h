#pragma once
// Shared set-up of the update suites: the engine/log reset base of tests/support with the launch
// policy reset, a unique temporary folder, a loopback HTTP server, and a driver for routines.

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/engine/Application.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/Log.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "tests/support/EngineTest.h"
#include "tests/support/StepUntil.h"
#include "update/ResourceServerConfig.h"

namespace UpdateTest {

// Writes `content` to `path`, creating its folders.
inline void WriteFile(const std::filesystem::path& path, const std::string& content) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

// A folder under the system's temporary folder, unique to this process and test, removed at the
// end.
class TempDir {
public:
    TempDir() {
        static std::atomic<int> counter{0};
        path_ = std::filesystem::temp_directory_path() /
                ("tarmac-update-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// An HTTP server on 127.0.0.1 and a free port, running until destroyed.
class LoopbackServer {
public:
    LoopbackServer() {
        // One request per connection, so stopping never waits for an idle keep-alive connection.
        server_.set_keep_alive_max_count(1);
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) throw std::runtime_error("cannot bind a loopback port");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!server_.is_running()) {
            if (std::chrono::steady_clock::now() > deadline) {
                server_.stop();
                thread_.join();
                throw std::runtime_error("the loopback server did not start");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~LoopbackServer() {
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }
    httplib::Server& Server() { return server_; }
    std::string Root() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // Serves `body` at `path` with `status`, counting the requests.
    void Serve(const std::string& path, std::string body, int status = 200) {
        server_.Get(path, [this, body, status](const httplib::Request&, httplib::Response& res) {
            ++hits_;
            res.status = status;
            res.set_content(body, "application/json");
        });
    }
    int Hits() const { return hits_; }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::atomic<int> hits_{0};
};

class UpdateTestBase : public TestSupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Game::AOT::ResourceServerConfig::Reset();
    }

    // Runs `routine` to its end, stepping frames; the network runs on its own thread, so the
    // bound is in time.
    bool RunToEnd(Engine::Routine routine, double seconds = 60) {
        auto handle = Engine::StartRoutine(std::move(routine));
        return TestSupport::StepUntil([&] { return !handle.IsRunning(); }, seconds);
    }
};

}  // namespace UpdateTest
