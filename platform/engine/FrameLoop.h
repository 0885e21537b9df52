#pragma once
// The frame loop. One frame:
//   1. a scene load requested earlier happens (SceneManager);
//   2. first-run hooks (Start) of components that have not run yet;
//   3. per-frame hooks (Update) of components active in the hierarchy;
//   4. work posted from other threads runs (MainThread), then routines waiting for the next
//      frame, or for an asynchronous operation completed since, resume;
//   5. routines waiting for the end of the frame resume;
//   6. destroyed objects and stopped routines are freed.
// Network and other background work runs on its own threads and is never limited by the frame
// rate; only its hand-off to the main thread happens in step 4.

#include <cstdint>
#include <functional>
#include <optional>

namespace Engine {

enum class RunResult {
    Quit,        // Application::Quit was requested
    FrameLimit,  // maxFrames were stepped
    Stopped,     // the stopWhen predicate answered true
};

struct RunOptions {
    std::optional<int64_t> maxFrames;     // none: until quit
    double framesPerSecond = 0;           // 0: as fast as possible
    std::function<void()> afterFrame;     // a presenter's draw, or a test's check, after each frame
    std::function<bool()> stopWhen;       // checked after each frame (after afterFrame)
};

class FrameLoop final {
public:
    // Steps one frame (tests drive the loop with it).
    static void Step();
    // Steps `count` frames, stopping early when quit is requested.
    static void Step(int count);
    // Steps frames until `done` is true or quit is requested, at most `maxFrames`. Returns done().
    static bool StepUntil(const std::function<bool()>& done, int64_t maxFrames = 100000);
    // Runs until quit, the frame bound or stopWhen. On quit, every component's OnQuit runs once.
    static RunResult Run(const RunOptions& options = {});
};

}  // namespace Engine
