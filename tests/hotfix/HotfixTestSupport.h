#pragma once
// The fixture of the launcher and reader tests: a fresh packaged files folder, a capturing log,
// an empty provider slot, and a way to run a routine to its end.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "hotfix/HotfixLauncher.h"
#include "platform/engine/Application.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/Log.h"
#include "platform/engine/Routine.h"
#include "platform/engine/World.h"
#include "platform/hotrt/TypeRegistry.h"

namespace HotfixTests {

using Game::AOT::HotfixLauncher;
using Bytes = HotfixLauncher::Bytes;

inline Bytes ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline Bytes ToBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Runs the routine to its end, then sets done. Defined out of line: clang 14 cannot emit an
// inline coroutine of a header under the sanitizer flags ("difference across sections").
Engine::Routine MarkDone(Engine::Routine routine, bool& done);

class HotfixFixture : public ::testing::Test {
protected:
    void SetUp() override {
        static std::atomic<int> counter{0};
        root_ = std::filesystem::temp_directory_path() /
                ("tarmac-hotfix-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        packaged_ = root_ / "StreamingAssets";
        std::filesystem::create_directories(packaged_);
        Engine::World::Reset();
        Engine::Application::SetStreamingAssetsPath(packaged_.string());
        Engine::Application::SetPersistentDataPath((root_ / "PersistentData").string());
        log_ = std::make_shared<Engine::CaptureSink>();
        Engine::Log::SetSinks({log_});
        HotfixLauncher::DllBytesProvider = nullptr;
        HotfixLauncher::DllFileProvider = nullptr;
        references_ = HotRuntime::TypeRegistry::Find(HotfixLauncher::AotGenericReferencesTypeName);
    }

    void TearDown() override {
        HotfixLauncher::DllBytesProvider = nullptr;
        HotfixLauncher::DllFileProvider = nullptr;
        // Puts the generated reference list back when a test replaced or removed it.
        if (references_) HotRuntime::TypeRegistry::Register(*references_);
        Engine::Log::SetSinks({std::make_shared<Engine::ConsoleSink>()});
        Engine::Application::Reset();
        Engine::World::Reset();
        std::error_code error;
        std::filesystem::remove_all(root_, error);
    }

    void Write(const std::string& relative, const Bytes& bytes) {
        auto path = packaged_ / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    void Write(const std::string& relative, std::string_view text) { Write(relative, ToBytes(text)); }

    // Starts the routine (its first step runs at once) and steps frames until it has ended. File
    // reads complete on the network thread, so the bound is in time, not in frames.
    void RunToEnd(Engine::Routine routine) {
        bool done = false;
        Engine::StartRoutine(MarkDone(std::move(routine), done));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done && std::chrono::steady_clock::now() < deadline) {
            Engine::FrameLoop::Step();
            if (!done) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ASSERT_TRUE(done) << "the routine did not end";
    }

    // The reader's answer for one path.
    std::optional<Bytes> Read(const std::string& relative) {
        std::optional<Bytes> answer;
        bool called = false;
        RunToEnd(HotfixLauncher::ReadPackagedFileBytes(relative, [&](std::optional<Bytes> bytes) {
            called = true;
            answer = std::move(bytes);
        }));
        EXPECT_TRUE(called) << relative;
        return answer;
    }

    // Messages of one level that contain `part`, in order.
    std::vector<std::string> Lines(Engine::LogLevel level, std::string_view part = {}) const {
        std::vector<std::string> lines;
        for (auto& message : log_->Messages(level))
            if (message.find(part) != std::string::npos) lines.push_back(message);
        return lines;
    }

    std::filesystem::path root_;
    std::filesystem::path packaged_;
    std::shared_ptr<Engine::CaptureSink> log_;
    std::shared_ptr<const HotRuntime::Type> references_;
};

}  // namespace HotfixTests
