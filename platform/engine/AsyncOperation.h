#pragma once
// Base of every asynchronous operation a Routine can await (web requests, package operations,
// downloads). Completion is always set on the main thread (workers Post it), so game code never
// sees an operation change state in the middle of a frame step.
//
//   auto request = Engine::WebRequest::Get(url);
//   co_await request;            // resumes in step 4 of the frame after completion
//
// Hold operations by std::shared_ptr; releasing the last reference to an unfinished operation
// cancels it where the operation supports that.

#include <functional>
#include <vector>

namespace Engine {

class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;
    AsyncOperation() = default;
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;

    bool IsDone() const { return done_; }
    // Runs once, on the main thread, when the operation completes (at once if it already has).
    void OnCompleted(std::function<void()> callback);

protected:
    // Marks the operation done and runs the completion callbacks, every one of them even when one
    // throws; the first exception is then rethrown to the caller. Main thread only.
    void Complete();

private:
    bool done_ = false;
    std::vector<std::function<void()>> callbacks_;
};

}  // namespace Engine
