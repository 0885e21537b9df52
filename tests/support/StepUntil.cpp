/*
 * Alternates between asking the condition, checking a steady-clock deadline and stepping one
 * frame, so changes to the system time cannot stretch or cut the wait.
 */
#include "tests/support/StepUntil.h"

#include <chrono>
#include <thread>

#include "platform/engine/FrameLoop.h"

namespace TestSupport {

bool StepUntil(const std::function<bool()>& done, double seconds) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (!done()) {
        // Checked after `done`, so a condition met by the last step counts even when time is up.
        if (Clock::now() >= deadline) return false;
        Engine::FrameLoop::Step();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

}  // namespace TestSupport
