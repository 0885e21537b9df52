/*
 * Checks four small engine services: relative path rules, error texts, the log file format and the
 * clock behind Stopwatch. Each test calls its service directly, without stepping the frame loop.
 * Log sinks and the clock are global, so the tests that replace them put them back before they
 * end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/engine/Errors.h"
#include "platform/engine/Log.h"
#include "platform/engine/Paths.h"
#include "platform/engine/Time.h"
#include "tests/support/EngineTest.h"

namespace {

class ServicesTest : public TestSupport::EngineTest {};

TEST_F(ServicesTest, SafeRelativePaths) {
    struct Case {
        const char* path;
        bool safe;
    };
    // Refused are the empty path, absolute and drive paths, backslashes, "." and ".." parts, and
    // an empty part in the middle. A single trailing slash is accepted. "a/../b" is refused
    // although it would stay inside the folder: any ".." part is enough.
    const Case cases[] = {
        {"Hotfix/hotfix_list.txt", true}, {"a", true},          {"a/b.c/d", true},  {"", false},
        {"/etc/passwd", false},           {"../x", false},      {"a/../b", false},  {"a/..", false},
        {"./a", false},                   {"a//b", false},      {"a\\b", false},    {"C:/x", false},
        {"a/", true},
    };
    for (auto& c : cases) EXPECT_EQ(Engine::Paths::IsSafeRelative(c.path), c.safe) << c.path;
    EXPECT_THROW(Engine::Paths::ResolveInside("/data", "../x"), Engine::ArgumentError);
    EXPECT_EQ(Engine::Paths::ResolveInside("/data", "a/b"), std::filesystem::path("/data/a/b"));
}

TEST_F(ServicesTest, ErrorFullTextNamesTypeMessageAndPlace) {
    try {
        throw Engine::ArgumentError("Value must be positive", "count");
    } catch (const std::exception& e) {
        std::string text = Engine::ErrorText(e);
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test. The prefix stops at the colon, which keeps the line number out of the expectation.
        EXPECT_EQ(text.rfind("ArgumentError: Value must be positive (Parameter 'count')\n   at tests/engine/ServicesTest.cpp:", 0), 0u)
            << text;
    }
    EXPECT_EQ(Engine::ArgumentNullError("key").Message(), "Value cannot be null. (Parameter 'key')");
    Engine::DivideByZeroError divide;
    EXPECT_NE(dynamic_cast<Engine::ArithmeticError*>(&divide), nullptr);
    std::runtime_error foreign("boom");
    // An exception that is not one of the engine's own has no recorded place, so only its type and
    // message appear.
    EXPECT_EQ(Engine::ErrorText(foreign), "std::runtime_error: boom");
}

TEST_F(ServicesTest, FileSinkWritesOneEventPerLine) {
    // The process id keeps test processes that run at the same time from writing to the same file.
    auto path = std::filesystem::temp_directory_path() / ("tarmac-log-" + std::to_string(::getpid()) + ".txt");
    {
        auto sink = std::make_shared<Engine::FileSink>(path.string());
        Engine::Log::SetSinks({sink});
        Engine::Log::Info("[GameEntry] 正在进入游戏...");
        Engine::Log::Warning("two\nlines");
        Engine::Log::Error("back\\slash");
        Engine::Log::Info("braces {} {0} {:x} stay as they are");  // a message is never a format
        // Takes the sink away from the log; the local pointer ends with the block. Both are gone
        // before the file is read.
        Engine::Log::SetSinks({});
    }
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    // A line break is written as backslash and n, and a real backslash is doubled. Each event
    // therefore stays on one line, and the two cases can be told apart.
    EXPECT_EQ(text.str(), "info [GameEntry] 正在进入游戏...\nwarning two\\nlines\nerror back\\\\slash\n"
                          "info braces {} {0} {:x} stay as they are\n");
    // A regular file where a folder should be: the sink cannot be opened.
    EXPECT_THROW(Engine::FileSink((path / "x" / "log.txt").string()), Engine::ArgumentError);
    std::filesystem::remove(path);
}

TEST_F(ServicesTest, ManualClockDrivesStopwatch) {
    // Switched before the watch starts, so its start and its later readings come from the same
    // clock.
    Engine::Time::UseManualClock();
    auto watch = Engine::Stopwatch::StartNew();
    double before = Engine::Time::RealtimeSinceStartup();
    Engine::Time::Advance(2.5);
    // The manual clock starts at the real clock's reading, which grows with the process's age; a
    // difference of two large readings is not exactly 2.5, their sum is what Advance computes.
    EXPECT_DOUBLE_EQ(Engine::Time::RealtimeSinceStartup(), before + 2.5);
    EXPECT_EQ(watch.ElapsedMilliseconds(), 2500);
    watch.Stop();
    Engine::Time::Advance(1);
    // Advancing by another second after Stop leaves the reading at 2500: a stopped watch is
    // frozen.
    EXPECT_EQ(watch.ElapsedMilliseconds(), 2500);
    // The clock is shared by the whole process, so later tests would otherwise find time standing
    // still.
    Engine::Time::UseRealClock();
}

}  // namespace
