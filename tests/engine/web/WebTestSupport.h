#pragma once
// The fixture of the web request suites: the engine/log reset base of tests/support, stepping
// frames until requests finish. Their loopback servers are tests/support/LoopbackServer.h.

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/engine/FrameLoop.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/WebRequest.h"
#include "tests/support/EngineTest.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/StepUntil.h"

namespace WebTest {

// GET "/whole" answers `body`; `written` counts the answers the server has written whole.
struct WrittenAnswers {
    std::string body;
    std::atomic<int> written{0};

    void Routes(httplib::Server& server) {
        server.Get("/whole", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(
                body.size(), "application/octet-stream",
                [this](size_t offset, size_t length, httplib::DataSink& sink) {
                    return sink.write(body.data() + offset, std::min(length, body.size() - offset));
                },
                [this](bool success) {
                    if (success) ++written;
                });
        });
    }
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
    // Steps one frame that starts with `request`'s outcome already posted to the main thread, and
    // runs `atFrameStart` first in it, before that outcome is handed over. Makes `request` (GET
    // "/whole" of `answers` at `root`) after posting `atFrameStart`, waits without frames until the
    // server has written the whole answer, then sends a witness request and waits for its answer too.
    // The engine does not show its main-thread queue, so the witness tells afterwards whether the
    // outcome was in it: the network thread finishes the request, whose bytes were all there
    // before the witness was sent, no later than the witness, so its outcome is posted first.
    // False (after the witness is delivered) when the frame came before the witness's outcome was
    // posted: the caller tries again, waiting longer than `settleSeconds` before the frame.
    static bool StepWithOutcomePosted(WrittenAnswers& answers, const std::string& root,
                                      std::shared_ptr<Engine::WebRequest>& request,
                                      const std::function<void()>& atFrameStart, double settleSeconds) {
        const int before = answers.written.load();
        Engine::MainThread::Post(atFrameStart);
        request = Engine::WebRequest::Get(root + "/whole");
        if (!WaitFor([&] { return answers.written.load() == before + 1; })) {
            ADD_FAILURE() << "the server never wrote the whole answer while no frame ran";
            return false;
        }
        auto witness = Engine::WebRequest::Get(root + "/whole");
        if (!WaitFor([&] { return answers.written.load() == before + 2; })) {
            ADD_FAILURE() << "the server never wrote the witness's answer";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::duration<double>(settleSeconds));
        Engine::FrameLoop::Step();
        if (witness->IsDone()) return true;
        EXPECT_TRUE(Finish(witness)) << "the witness was never delivered";
        return false;
    }
    // Repeats StepWithOutcomePosted, each time waiting longer before the frame, until its frame had
    // the outcome (true) or `limitSeconds` of real time have passed (a failure that says so).
    static bool StepWithOutcomePostedWithin(WrittenAnswers& answers, const std::string& root,
                                            std::shared_ptr<Engine::WebRequest>& request,
                                            const std::function<void()>& atFrameStart, double limitSeconds = 30) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
        for (double settle = 0.001;; settle = std::min(settle * 2, 0.5)) {
            if (StepWithOutcomePosted(answers, root, request, atFrameStart, settle)) return true;
            if (::testing::Test::HasFailure()) return false;
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "no frame started with the outcome posted within " << limitSeconds
                              << " s: the case was not tested";
                return false;
            }
        }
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
