#pragma once
// Hands work from other threads to the main thread. Worker threads (the network thread, the
// downloader's threads, the SDK's threads) Post closures; the frame loop runs them in step 4 of
// the next frame, before waiting routines resume, so a routine awaiting an operation sees its
// result in the same step that completed it.

#include <functional>

namespace Engine {

class MainThread final {
public:
    // Thread-safe. The closure runs on the main thread in the next frame's step 4, in post order.
    static void Post(std::function<void()> work);
    // True on the thread that drives the frame loop (the first thread that stepped a frame, or
    // the one that called MarkCurrent).
    static bool IsCurrent();
    static void MarkCurrent();

    // Runs every closure posted so far (the frame loop calls it; tests may too). An exception from
    // a closure is logged and the next closure still runs.
    static void Drain();
    // Drops pending closures (tests).
    static void Reset();
};

}  // namespace Engine
