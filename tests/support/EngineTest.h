#pragma once
// TestSupport::EngineTest: the engine as a fresh process has it, around every test, with the log
// captured. The one reset base of the suites:
//
//   class SceneTest : public TestSupport::EngineTest {};
//   TEST_F(SceneTest, LoadsTheScene) { ...; EXPECT_TRUE(log->Has(Engine::LogLevel::Info, "...")); }
//
// SetUp: Engine::World::Reset() (objects, routines, scenes, posted main-thread work, application
// services and clocks), Engine::Preferences::Reset(), the test's thread marked as the main thread,
// and a fresh CaptureSink (`log`) as the only log sink. TearDown: the same resets again (routine
// frames, and the requests and operations they hold, go first), then the log's default console
// sink.
//
// A fixture that derives calls EngineTest::SetUp() before its own set-up and EngineTest::TearDown()
// after its own tear-down. A tear-down that must end routines before it stops something they use
// (a server, a Java VM's threads) calls Engine::World::Reset() itself first; resetting twice is
// harmless.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Log.h"

namespace TestSupport {

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Messages at `level` that contain `part`, in order.
    std::vector<std::string> Lines(Engine::LogLevel level, std::string_view part = {}) const;

    std::shared_ptr<Engine::CaptureSink> log;
};

// The resets of EngineTest, for fixtures that cannot derive from it (a suite-wide set-up, a table
// test that starts over between cases).
void ResetEngine();

}  // namespace TestSupport
