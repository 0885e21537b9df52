#pragma once
// The fixture of the web request suites: the engine/log reset base of tests/support, stepping
// frames until requests finish. Their loopback servers are tests/support/LoopbackServer.h.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <thread>

#include "platform/engine/FrameLoop.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/WebRequest.h"
#include "tests/support/EngineTest.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/StepUntil.h"

namespace WebTest {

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
