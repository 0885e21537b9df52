#pragma once
// The fixture of the launcher and reader tests: the engine/log reset base of tests/support, a fresh
// packaged files folder, an empty provider slot, and a way to run a routine to its end.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "hotfix/HotfixLauncher.h"
#include "platform/engine/Application.h"
#include "platform/engine/Routine.h"
#include "platform/hotrt/TypeRegistry.h"
#include "tests/support/EngineTest.h"
#include "tests/support/StepUntil.h"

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

class HotfixFixture : public TestSupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        static std::atomic<int> counter{0};
        root_ = std::filesystem::temp_directory_path() /
                ("tarmac-hotfix-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        packaged_ = root_ / "StreamingAssets";
        std::filesystem::create_directories(packaged_);
        Engine::Application::SetStreamingAssetsPath(packaged_.string());
        Engine::Application::SetPersistentDataPath((root_ / "PersistentData").string());
        HotfixLauncher::DllBytesProvider = nullptr;
        HotfixLauncher::DllFileProvider = nullptr;
        references_ = HotRuntime::TypeRegistry::Find(HotfixLauncher::AotGenericReferencesTypeName);
    }

    void TearDown() override {
        HotfixLauncher::DllBytesProvider = nullptr;
        HotfixLauncher::DllFileProvider = nullptr;
        // Puts the generated reference list back when a test replaced or removed it.
        if (references_) HotRuntime::TypeRegistry::Register(*references_);
        EngineTest::TearDown();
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
        ASSERT_TRUE(TestSupport::StepUntil([&] { return done; }, 30)) << "the routine did not end";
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

    std::filesystem::path root_;
    std::filesystem::path packaged_;
    std::shared_ptr<const HotRuntime::Type> references_;
};

}  // namespace HotfixTests
