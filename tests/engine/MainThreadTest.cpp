#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/MainThread.h"
#include "tests/support/EngineTest.h"

namespace {

using Engine::MainThread;

class MainThreadTest : public TestSupport::EngineTest {};

// A closure that throws, whatever it throws, is logged and neither the closures after it in the
// same batch nor the frame that drains them are lost.
TEST_F(MainThreadTest, AThrowingClosureIsLoggedAndTheRestOfTheBatchStillRunsInOrder) {
    struct Case {
        const char* label;
        std::function<void()> thrower;
        const char* logged;
    } cases[] = {
        {"a standard exception", [] { throw std::runtime_error("closure broke"); }, "closure broke"},
        {"something that is no std::exception", [] { throw 42; }, "unknown error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        log->Clear();
        std::vector<std::string> ran;
        MainThread::Post([&] { ran.push_back("before"); });
        MainThread::Post(c.thrower);
        MainThread::Post([&] { ran.push_back("after"); });
        EXPECT_NO_THROW(MainThread::Drain());
        EXPECT_EQ(ran, (std::vector<std::string>{"before", "after"}));
        EXPECT_EQ(Lines(Engine::LogLevel::Error, c.logged).size(), 1u);
        ran.clear();
        MainThread::Drain();
        EXPECT_TRUE(ran.empty()) << "nothing runs twice";
    }
}

// Worker threads post while the main thread drains: every closure runs once, each thread's in the
// order it posted them (and without a race under TSan).
TEST_F(MainThreadTest, PostsFromSeveralThreadsAllRunOnceInEachThreadsOrder) {
    constexpr int Threads = 4, PerThread = 2000;
    std::vector<std::vector<int>> seen(Threads);  // main thread only
    std::vector<std::thread> workers;
    for (int t = 0; t < Threads; ++t)
        workers.emplace_back([t, &seen] {
            for (int i = 0; i < PerThread; ++i) MainThread::Post([t, i, &seen] { seen[t].push_back(i); });
        });
    auto total = [&] {
        size_t n = 0;
        for (auto& s : seen) n += s.size();
        return n;
    };
    while (total() < size_t{Threads} * PerThread) {
        MainThread::Drain();
        std::this_thread::yield();
        if (total() >= size_t{Threads} * PerThread) break;
    }
    for (auto& worker : workers) worker.join();
    MainThread::Drain();
    std::vector<int> expected(PerThread);
    for (int i = 0; i < PerThread; ++i) expected[i] = i;
    for (int t = 0; t < Threads; ++t) EXPECT_EQ(seen[t], expected) << "thread " << t;
}

}  // namespace
