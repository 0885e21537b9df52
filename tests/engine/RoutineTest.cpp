/*
 * Checks when coroutines started on a component resume, who gets their errors and what ends them
 * early. A routine body appends to a Trace, which stamps each event with the frame count, and the
 * tests compare the whole list after stepping the loop. Host is the component that owns the
 * routines. Most tests step once before starting a routine, so their first event falls in frame 1.
 * Traces, counters and flags are passed by reference or pointer and have to outlive the routine
 * that uses them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/FrameLoop.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Time.h"
#include "tests/support/EngineTest.h"

namespace {

using Engine::EndOfFrame;
using Engine::FrameLoop;
using Engine::NextFrame;
using Engine::Routine;
using Engine::Time;

// Records which frame and phase each event happened in.
struct Trace {
    std::vector<std::string> events;
    // The frame is read when the event happens, giving entries such as "resumed@2".
    void Add(const std::string& what) { events.push_back(what + "@" + std::to_string(Time::FrameCount())); }
};

class Host : public Engine::Component {
public:
    Trace* trace = nullptr;

protected:
    void Update() override {
        // Hosts made without a trace stay silent, so their updates don't appear among the
        // routine's events.
        if (trace) trace->Add("update");
    }
};

// Shows that a coroutine frame was destroyed: its locals' destructors run then, even if the body
// never reached its end. The flag is written through a pointer and must still exist at that
// moment.
struct Sentinel {
    bool* destroyed;
    ~Sentinel() { *destroyed = true; }
};

// An operation completed from another thread, the way web requests complete.
class FakeOperation : public Engine::AsyncOperation {
public:
    void FinishFromWorker() {
        // The closure holds a bare this, so the caller has to keep the operation alive until the
        // main thread has drained the queue.
        Engine::MainThread::Post([this] { Complete(); });
    }
};

class RoutineTest : public TestSupport::EngineTest {
protected:
    Host& MakeHost(Trace* trace = nullptr) {
        auto object = Engine::GameObject::Create("host");
        auto& host = object->AddComponent<Host>();
        host.trace = trace;
        return host;
    }
};

// Runs up to the first await when started, then takes one frame per round. With frames = 2 and a
// start in frame 1 it records begin@1, resumed@2 and resumed@3, and a further step adds nothing.
Routine WaitFrames(Trace& trace, int frames) {
    trace.Add("begin");
    for (int i = 0; i < frames; ++i) {
        co_await NextFrame{};
        trace.Add("resumed");
    }
}

TEST_F(RoutineTest, FirstStepRunsAtOnceAndNextFrameResumesInTheFollowingFrame) {
    Trace trace;
    auto& host = MakeHost();
    FrameLoop::Step();  // frame 1
    host.StartRoutine(WaitFrames(trace, 2));
    EXPECT_EQ(trace.events, (std::vector<std::string>{"begin@1"}));
    FrameLoop::Step();
    FrameLoop::Step();
    FrameLoop::Step();
    EXPECT_EQ(trace.events, (std::vector<std::string>{"begin@1", "resumed@2", "resumed@3"}));
}

Routine WaitEndOfFrame(Trace& trace) {
    co_await NextFrame{};
    trace.Add("next");
    co_await EndOfFrame{};
    trace.Add("end");
    co_await EndOfFrame{};  // awaited in step 5: the end of the next frame
    trace.Add("end");
}

TEST_F(RoutineTest, EndOfFrameResumesAfterEveryUpdateOfThatFrame) {
    Trace trace;
    auto& host = MakeHost(&trace);
    FrameLoop::Step();  // 1: host starts
    host.StartRoutine(WaitEndOfFrame(trace));
    FrameLoop::Step();  // 2
    FrameLoop::Step();  // 3
    // In frame 2 the host's update comes first, then the NextFrame resumption, then the end of the
    // frame. The second EndOfFrame is awaited while frame 2 is already ending, so it resumes at
    // the end of frame 3 and not at once.
    EXPECT_EQ(trace.events, (std::vector<std::string>{"update@1", "update@2", "next@2", "end@2", "update@3", "end@3"}));
}

// Finishes without ever suspending, which makes it the cheapest possible child to await.
Routine Immediate(int& count) {
    ++count;
    co_return;
}

Routine Chain(int& count, int children, Trace& trace) {
    for (int i = 0; i < children; ++i) co_await Immediate(count);
    trace.Add("chain done");
}

TEST_F(RoutineTest, ChildrenThatFinishAtOnceCostNoFrameAndNoStack) {
#if defined(__GNUC__) && !defined(__clang__) && !defined(__OPTIMIZE__)
    GTEST_SKIP() << "gcc turns symmetric transfer into tail calls only when optimising";
#endif
    Trace trace;
    int count = 0;
    auto& host = MakeHost();
    FrameLoop::Step();
    // Enough children to overflow the stack if awaiting did not transfer symmetrically.
    host.StartRoutine(Chain(count, 200000, trace));
    EXPECT_EQ(count, 200000);
    // All 200000 children ran inside StartRoutine: the count is complete and the frame is still 1.
    EXPECT_EQ(trace.events, (std::vector<std::string>{"chain done@1"}));
}

Routine Parent(Trace& trace) {
    trace.Add("parent");
    co_await WaitFrames(trace, 1);
    trace.Add("parent after child");
}

TEST_F(RoutineTest, ParentResumesInTheStepItsWaitingChildFinishes) {
    Trace trace;
    auto& host = MakeHost();
    FrameLoop::Step();
    host.StartRoutine(Parent(trace));
    FrameLoop::Step();
    EXPECT_EQ(trace.events,
              (std::vector<std::string>{"parent@1", "begin@1", "resumed@2", "parent after child@2"}));
}

// Never ends by itself, so the sentinel can only be destroyed together with the coroutine frame.
Routine HoldSentinel(bool* destroyed, int* resumes) {
    Sentinel sentinel{destroyed};
    for (;;) {
        co_await NextFrame{};
        ++*resumes;
    }
}

TEST_F(RoutineTest, DestroyedComponentNeverResumesAndItsLocalsAreDestroyed) {
    bool destroyed = false;
    int resumes = 0;
    auto& host = MakeHost();
    FrameLoop::Step();
    host.StartRoutine(HoldSentinel(&destroyed, &resumes));
    FrameLoop::Step();
    EXPECT_EQ(resumes, 1);
    // The destruction comes before the next resume, so the following step leaves resumes at 1.
    Engine::GameObject::Destroy(host.gameObject());
    FrameLoop::Step();
    EXPECT_EQ(resumes, 1);
    EXPECT_TRUE(destroyed);
}

Routine DestroyOwnObject(Engine::Component& self, Trace& trace) {
    co_await EndOfFrame{};
    Engine::GameObject::Destroy(self.gameObject());
    trace.Add("after destroy");  // the step that destroys its owner still finishes
    co_await EndOfFrame{};
    trace.Add("never");
}

TEST_F(RoutineTest, RoutineMayDestroyItsOwnObject) {
    Trace trace;
    auto& host = MakeHost();
    FrameLoop::Step();
    host.StartRoutine(DestroyOwnObject(host, trace));
    FrameLoop::Step();
    FrameLoop::Step();
    // Started after frame 1, the routine destroys its owner at the end of frame 2 and still runs
    // on to its next await. Nothing resumes it in frame 3, so "never" is missing.
    EXPECT_EQ(trace.events, (std::vector<std::string>{"after destroy@2"}));
}

// Throws only after a suspension, so the error comes up while the loop resumes the routine and not
// inside StartRoutine.
Routine Throws() {
    co_await NextFrame{};
    throw Engine::InvalidOperationError("broken step");
}

Routine Catches(std::string& caught) {
    try {
        // The child's exception is rethrown out of co_await, so an ordinary catch around it works.
        co_await Throws();
    } catch (const Engine::InvalidOperationError& e) {
        caught = e.what();
    }
}

Routine Top() {
    co_await Throws();
}

TEST_F(RoutineTest, ErrorsReachTheAwaitingRoutineAndAreLoggedAtTheTop) {
    std::string caught;
    auto& host = MakeHost();
    host.StartRoutine(Catches(caught));
    host.StartRoutine(Top());
    FrameLoop::Step();
    EXPECT_EQ(caught, "broken step");
    auto errors = log->Messages(Engine::LogLevel::Error);
    // Two routines failed but only Top's error is logged. The one that Catches handled counts as
    // dealt with.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("InvalidOperationError: broken step\n   at "), std::string::npos) << errors[0];
}

Routine AwaitOperation(std::shared_ptr<FakeOperation> op, Trace& trace) {
    co_await op;
    trace.Add("operation done");
}

TEST_F(RoutineTest, AsyncOperationResumesInTheFrameAfterItsCompletion) {
    Trace trace;
    auto op = std::make_shared<FakeOperation>();
    auto& host = MakeHost();
    FrameLoop::Step();
    host.StartRoutine(AwaitOperation(op, trace));
    FrameLoop::Step();
    EXPECT_TRUE(trace.events.empty());
    // The worker is joined before IsDone is read, so a false result shows that posting alone
    // completes nothing.
    std::thread worker([&] { op->FinishFromWorker(); });
    worker.join();
    EXPECT_FALSE(op->IsDone());  // completion is delivered on the main thread only
    FrameLoop::Step();
    EXPECT_TRUE(op->IsDone());
    // The completion is queued after frame 2. Step 3 drains the queue and resumes the routine
    // within that same frame.
    EXPECT_EQ(trace.events, (std::vector<std::string>{"operation done@3"}));
}

// Every completion callback runs once, also when an earlier one throws; the error still reaches
// whoever completed the operation (here the main-thread queue, which logs it).
TEST_F(RoutineTest, ACompletionCallbackThatThrowsDoesNotKeepTheOthersFromRunning) {
    auto op = std::make_shared<FakeOperation>();
    std::vector<std::string> ran;
    op->OnCompleted([&] { ran.push_back("first"); });
    op->OnCompleted([] { throw Engine::InvalidOperationError("callback broke"); });
    op->OnCompleted([&] { ran.push_back("last"); });
    op->FinishFromWorker();
    FrameLoop::Step();
    EXPECT_TRUE(op->IsDone());
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "last"}));
    EXPECT_EQ(Lines(Engine::LogLevel::Error, "callback broke").size(), 1u);
    // Completing a finished operation again must not call its callbacks a second time, not even
    // the one that threw.
    op->FinishFromWorker();
    FrameLoop::Step();
    EXPECT_EQ(ran.size(), 2u) << "a second completion runs nothing again";
}

TEST_F(RoutineTest, StoppedRoutineNeverResumes) {
    Trace trace;
    auto& host = MakeHost();
    auto handle = host.StartRoutine(WaitFrames(trace, 5));
    EXPECT_TRUE(handle.IsRunning());
    // The first step has already run inside StartRoutine, so one event is recorded before the
    // stop, and three more frames add none.
    handle.Stop();
    FrameLoop::Step(3);
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_EQ(trace.events.size(), 1u);
}

TEST_F(RoutineTest, CompletedRoutineEndsAtOnce) {
    auto& host = MakeHost();
    EXPECT_FALSE(host.StartRoutine(Routine::Completed()).IsRunning());
}

}  // namespace
