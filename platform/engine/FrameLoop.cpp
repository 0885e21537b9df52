/*
 * Advances the world one frame at a time and can pace the frames against a steady clock. The
 * counted Step, StepUntil and Run all repeat the plain Step, which calls the scene manager, the
 * world's hooks, the main-thread queue and the scheduler in a fixed order. Freeing comes last,
 * once the frame's hooks and routines are done.
 */
#include "platform/engine/FrameLoop.h"

#include <chrono>
#include <thread>

#include "platform/engine/Application.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/engine/detail/Scheduler.h"

namespace Engine {

void FrameLoop::Step() {
    MainThread::MarkCurrent();
    Time::BeginFrame();
    SceneManager::ProcessPendingLoad();     // 1
    // Start runs before Update, so an active component that is already awake here gets both in the
    // same frame.
    WorldAccess::RunStartHooks();           // 2
    WorldAccess::RunUpdateHooks();          // 3
    MainThread::Drain();                    // 4: completions first, so their routines resume now
    WorldAccess::ResumeFrameWaits();
    WorldAccess::ResumeEndOfFrameWaits();   // 5
    detail::Scheduler::Sweep();             // 6: routine frames first; they may hold objects
    WorldAccess::FreeDestroyed();
}

void FrameLoop::Step(int count) {
    for (int i = 0; i < count && !Application::IsQuitRequested(); ++i) Step();
}

// The predicate is asked before each step and again on return, so it must bear repeated calls.
bool FrameLoop::StepUntil(const std::function<bool()>& done, int64_t maxFrames) {
    for (int64_t i = 0; i < maxFrames && !done() && !Application::IsQuitRequested(); ++i) Step();
    return done();
}

RunResult FrameLoop::Run(const RunOptions& options) {
    using Clock = std::chrono::steady_clock;
    const auto period = options.framesPerSecond > 0
                            ? std::chrono::duration_cast<Clock::duration>(
                                  std::chrono::duration<double>(1.0 / options.framesPerSecond))
                            : Clock::duration::zero();
    auto next = Clock::now();
    for (int64_t frame = 0;; ++frame) {
        if (options.maxFrames && frame >= *options.maxFrames) return RunResult::FrameLimit;
        Step();
        if (options.afterFrame) options.afterFrame();
        if (Application::IsQuitRequested()) {
            WorldAccess::BroadcastQuit();
            return RunResult::Quit;
        }
        if (options.stopWhen && options.stopWhen()) return RunResult::Stopped;
        if (period > Clock::duration::zero()) {
            // At 50 frames per second the period is 20 ms: a first frame done after 5 ms sleeps
            // 15, while one that took 70 ms restarts the schedule from now.
            next += period;
            auto now = Clock::now();
            if (next > now)
                std::this_thread::sleep_until(next);
            else
                next = now;  // late: do not try to catch up with a burst of frames
        }
    }
}

}  // namespace Engine
