#pragma once
// The engine's clocks. All of them read one clock source: the real monotonic clock, or a manual
// clock that tests drive by hand (UseManualClock, Advance), so that a 30-second limit costs no
// 30 seconds in a test.
//
// Read them on the main thread; the manual clock may be advanced from the test's main thread only.

#include <cstdint>

namespace Engine {

class Time final {
public:
    // Seconds since the clock source started (real time, not frame-bound).
    static double RealtimeSinceStartup();
    // Seconds since start, sampled when the current frame began.
    static double UnscaledTime();
    // Number of frames begun so far.
    static int64_t FrameCount();

    // Switches to a manual clock that stands still until Advance is called. Its value starts at the
    // real clock's current value, so readings never go backwards.
    static void UseManualClock();
    static void UseRealClock();
    static bool IsManual();
    // Moves the manual clock forward; ignored on the real clock.
    static void Advance(double seconds);

    // Called by the frame loop at the start of each frame.
    static void BeginFrame();
    // Back to the real clock, frame count 0 (tests).
    static void Reset();
};

// Measures elapsed time in whole milliseconds on the engine's clock source.
class Stopwatch final {
public:
    static Stopwatch StartNew() {
        Stopwatch s;
        s.Start();
        return s;
    }
    void Start();
    void Stop();
    void Restart() {
        Reset();
        Start();
    }
    void Reset();
    int64_t ElapsedMilliseconds() const;
    double ElapsedSeconds() const;
    bool IsRunning() const { return running_; }

private:
    double startedAt_ = 0;
    double accumulated_ = 0;
    bool running_ = false;
};

}  // namespace Engine
