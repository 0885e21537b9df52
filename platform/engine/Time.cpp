/*
 * Serves time in seconds from a steady clock or from a stored manual value, chosen by an atomic
 * flag in one process-wide state. BeginFrame copies the current reading, so UnscaledTime stays
 * constant until the next frame. Stopwatch sums differences between readings and so follows
 * whichever source is active.
 */
#include "platform/engine/Time.h"

#include <atomic>
#include <chrono>
#include <cmath>

namespace Engine {
namespace {

using Clock = std::chrono::steady_clock;

struct TimeState {
    Clock::time_point origin = Clock::now();
    std::atomic<bool> manual{false};
    std::atomic<double> manualNow{0};
    double frameStart = 0;
    int64_t frames = 0;
};

TimeState& State() {
    static TimeState state;
    return state;
}

double RealNow() { return std::chrono::duration<double>(Clock::now() - State().origin).count(); }

}  // namespace

double Time::RealtimeSinceStartup() {
    auto& s = State();
    return s.manual.load(std::memory_order_acquire) ? s.manualNow.load(std::memory_order_acquire) : RealNow();
}

double Time::UnscaledTime() { return State().frameStart; }
int64_t Time::FrameCount() { return State().frames; }

void Time::UseManualClock() {
    auto& s = State();
    if (s.manual) return;
    // The value is stored before the flag is released, so a reader that sees manual mode also sees
    // this starting value.
    s.manualNow = RealNow();
    s.manual.store(true, std::memory_order_release);
}

void Time::UseRealClock() { State().manual.store(false, std::memory_order_release); }
bool Time::IsManual() { return State().manual.load(std::memory_order_acquire); }

void Time::Advance(double seconds) {
    auto& s = State();
    // The negated comparison also rejects NaN.
    if (!s.manual || !(seconds > 0) || !std::isfinite(seconds)) return;
    s.manualNow.store(s.manualNow.load() + seconds, std::memory_order_release);
}

void Time::BeginFrame() {
    auto& s = State();
    s.frames++;
    s.frameStart = RealtimeSinceStartup();
}

void Time::Reset() {
    auto& s = State();
    s.manual = false;
    s.frames = 0;
    s.frameStart = RealNow();
}

void Stopwatch::Start() {
    if (running_) return;
    startedAt_ = Time::RealtimeSinceStartup();
    running_ = true;
}

void Stopwatch::Stop() {
    if (!running_) return;
    // Adds to earlier runs: 2 s, a pause, then 3 s gives 5 s.
    accumulated_ += Time::RealtimeSinceStartup() - startedAt_;
    running_ = false;
}

void Stopwatch::Reset() {
    accumulated_ = 0;
    running_ = false;
}

double Stopwatch::ElapsedSeconds() const {
    double total = accumulated_;
    if (running_) total += Time::RealtimeSinceStartup() - startedAt_;
    // Leaving an advanced manual clock can make the difference negative: started at 40, read at
    // 12, gives 0.
    return total < 0 ? 0 : total;
}

int64_t Stopwatch::ElapsedMilliseconds() const {
    // The small addend absorbs rounding error, so 29.9999999999 counts as 30, not 29.
    return static_cast<int64_t>(std::floor(ElapsedSeconds() * 1000.0 + 1e-9));
}

}  // namespace Engine
