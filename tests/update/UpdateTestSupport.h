#pragma once
// Shared set-up of the update suites: the engine/log reset base of tests/support with the launch
// policy reset, a unique temporary folder and a driver for routines. Loopback HTTP servers are
// tests/support/LoopbackServer.h.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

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
