#pragma once
// TestSupport::StepUntil: the one way a test waits for work that finishes on other threads (the
// network thread, the downloader's workers, the SDK's threads, a child process) while the frame
// loop delivers it.
//
//   auto request = Engine::WebRequest::Get(url);
//   ASSERT_TRUE(TestSupport::StepUntil([&] { return request->IsDone(); }, 20));
//
// The bound is real time, never a frame count: how many frames such work takes depends on the
// machine's load and on the sanitizers, so a frame bound fails on a slow run and wastes time on a
// fast one. Tests of frame order (what happens in which frame) step frames one by one instead.
//
// Things a caller could get wrong:
// - `done` is asked before every frame, so a condition that already holds steps no frame at all.
// - A quit request does not stop the loop; ask for Engine::Application::IsQuitRequested() in
//   `done` where a quit ends the wait.
// - Between frames the loop sleeps a little (200 µs) so other threads move on; `done` must not
//   wait itself.

#include <functional>

namespace TestSupport {

// Steps frames until `done` answers true (true) or `seconds` of real time have passed (false).
bool StepUntil(const std::function<bool()>& done, double seconds = 30);

}  // namespace TestSupport
