/*
 * Brackets each test with the same engine reset, swapping the log sinks after it, so whatever a
 * reset logs during tear-down still goes to the test's own capture.
 */
#include "tests/support/EngineTest.h"

#include "platform/engine/MainThread.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/World.h"

namespace TestSupport {

void ResetEngine() {
    Engine::World::Reset();
    Engine::Preferences::Reset();
    Engine::MainThread::MarkCurrent();
}

void EngineTest::SetUp() {
    ResetEngine();
    log = std::make_shared<Engine::CaptureSink>();
    Engine::Log::SetSinks({log});
}

void EngineTest::TearDown() {
    ResetEngine();
    Engine::Log::SetSinks({std::make_shared<Engine::ConsoleSink>()});
}

std::vector<std::string> EngineTest::Lines(Engine::LogLevel level, std::string_view part) const {
    std::vector<std::string> lines;
    // An empty `part` is found at position 0, so the default returns each message of the level.
    for (auto& message : log->Messages(level))
        if (message.find(part) != std::string::npos) lines.push_back(message);
    return lines;
}

}  // namespace TestSupport
