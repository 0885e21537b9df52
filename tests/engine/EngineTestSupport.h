#pragma once
// Shared set-up of the engine suites: a clean world and a capturing log for every test.

#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/Log.h"
#include "platform/engine/World.h"

namespace EngineTest {

class WorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::World::Reset();
        log = std::make_shared<Engine::CaptureSink>();
        Engine::Log::SetSinks({log});
    }
    void TearDown() override {
        Engine::World::Reset();
        Engine::Log::SetSinks({});
    }
    std::shared_ptr<Engine::CaptureSink> log;
};

}  // namespace EngineTest
