#pragma once
// Routine: the engine's resumable operation, a C++20 coroutine stepped by the frame loop.
//
//   Engine::Routine Fade(Engine::Image& bar) {
//       for (int i = 0; i < 10; ++i) {
//           bar.SetFillAmount(i / 10.0f);
//           co_await Engine::NextFrame{};     // resume in step 4 of the next frame
//       }
//       co_await Engine::EndOfFrame{};        // resume in step 5, after every per-frame hook
//       co_await LoadSomething();             // run a child Routine to its end first
//       co_await request;                     // a std::shared_ptr to an AsyncOperation
//   }
//   component.StartRoutine(Fade(bar));        // runs the first step at once
//
// A Routine does nothing until it is started on a component or awaited by a running routine, so
// a Routine that is neither is a bug ([[nodiscard]]). It ends with its component: once the
// component is destroyed it never resumes, and its frame (with the locals and anything they hold,
// such as an unfinished web request) is destroyed at the end of that frame.
//
// Errors: an exception thrown in a step ends the routine at that step and is rethrown in the
// routine that awaits it; at the top it is logged as an error with its full text.
//
// Awaiting uses symmetric transfer, so a long chain of children that finish at once neither grows
// the stack nor costs a frame: the caller goes on in the same step.

#include <concepts>
#include <coroutine>
#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

#include "platform/engine/AsyncOperation.h"

namespace Engine {

class Component;

namespace detail {
struct RoutineTask;
void WaitNextFrame(RoutineTask* task, std::coroutine_handle<> leaf);
void WaitEndOfFrame(RoutineTask* task, std::coroutine_handle<> leaf);
void WaitAsync(RoutineTask* task, std::coroutine_handle<> leaf, AsyncOperation* op);
void SetCurrent(RoutineTask* task, std::coroutine_handle<> leaf);
}  // namespace detail

// Wait conditions. `co_await Engine::NextFrame{}` resumes in step 4 of the next frame;
// `co_await Engine::EndOfFrame{}` in step 5 of this frame (of the next one when awaited in step 5).
struct NextFrame {};
struct EndOfFrame {};

template <class T>
concept AsyncOperationType = std::derived_from<T, AsyncOperation>;

namespace detail {
template <class T>
struct AsyncPointer : std::false_type {};
template <AsyncOperationType Op>
struct AsyncPointer<std::shared_ptr<Op>> : std::true_type {
    using Operation = Op;
};
}  // namespace detail

// A std::shared_ptr to an AsyncOperation (any cv/ref form).
template <class P>
concept AsyncOperationPointer = detail::AsyncPointer<std::remove_cvref_t<P>>::value;

class [[nodiscard]] Routine {
public:
    struct promise_type;
    struct FinalAwaiter;
    struct ChildAwaiter;
    template <class Op>
    struct AsyncAwaiter;
    struct FrameAwaiter;
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Destroy(); }

    // A Routine that finishes at once, for stages with nothing to do.
    static Routine Completed();

    bool Valid() const { return static_cast<bool>(handle_); }
    bool Done() const { return !handle_ || handle_.done(); }

private:
    friend struct detail::RoutineTask;

    explicit Routine(Handle handle) : handle_(handle) {}
    void Destroy() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }

    Handle handle_;
};

struct Routine::FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle finished) noexcept;
    void await_resume() const noexcept {}
};

struct Routine::ChildAwaiter {
    Routine owned;           // holds the child's frame when awaited as a temporary
    Routine* ref = nullptr;  // the child when awaited as a named Routine
    Routine& Target() noexcept { return ref ? *ref : owned; }
    const Routine& Target() const noexcept { return ref ? *ref : owned; }
    bool await_ready() const noexcept { return Target().Done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume() const;
};

template <class Op>
struct Routine::AsyncAwaiter {
    std::shared_ptr<Op> op;  // keeps the operation alive while the routine waits on it
    detail::RoutineTask* task;
    bool await_ready() const noexcept { return !op || op->IsDone(); }
    void await_suspend(std::coroutine_handle<> leaf) { detail::WaitAsync(task, leaf, op.get()); }
    void await_resume() const noexcept {}
};

struct Routine::FrameAwaiter {
    detail::RoutineTask* task;
    bool endOfFrame;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> leaf) const {
        endOfFrame ? detail::WaitEndOfFrame(task, leaf) : detail::WaitNextFrame(task, leaf);
    }
    void await_resume() const noexcept {}
};

struct Routine::promise_type {
    detail::RoutineTask* task = nullptr;
    std::coroutine_handle<> continuation;
    std::exception_ptr error;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() const noexcept { return {}; }
    FinalAwaiter final_suspend() const noexcept { return {}; }
    void return_void() const noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }

    FrameAwaiter await_transform(NextFrame) const noexcept { return {task, false}; }
    FrameAwaiter await_transform(EndOfFrame) const noexcept { return {task, true}; }
    ChildAwaiter await_transform(Routine&& child) noexcept { return ChildAwaiter{std::move(child), nullptr}; }
    ChildAwaiter await_transform(Routine& child) noexcept { return ChildAwaiter{Routine(), &child}; }
    template <AsyncOperationPointer P>
    auto await_transform(P&& op) const {
        using Op = typename detail::AsyncPointer<std::remove_cvref_t<P>>::Operation;
        return AsyncAwaiter<Op>{std::forward<P>(op), task};
    }
    // A Routine awaits only NextFrame, EndOfFrame, a Routine or a std::shared_ptr to an
    // AsyncOperation.
    template <class T>
        requires(!AsyncOperationPointer<T>)
    void await_transform(T&&) const = delete;
};

inline std::coroutine_handle<> Routine::ChildAwaiter::await_suspend(Handle parent) noexcept {
    auto childHandle = Target().handle_;
    childHandle.promise().task = parent.promise().task;
    childHandle.promise().continuation = parent;
    detail::SetCurrent(parent.promise().task, childHandle);
    return childHandle;
}

inline void Routine::ChildAwaiter::await_resume() const {
    const Routine& c = Target();
    if (c.handle_ && c.handle_.promise().error) std::rethrow_exception(c.handle_.promise().error);
}

inline std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle finished) noexcept {
    auto& promise = finished.promise();
    if (promise.continuation) {
        detail::SetCurrent(promise.task, promise.continuation);
        return promise.continuation;
    }
    return std::noop_coroutine();
}

// A running top-level routine, as returned by Component::StartRoutine. Weak: it never keeps the
// routine alive and tests absent once the routine has ended or was stopped.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<detail::RoutineTask> task) : task_(std::move(task)) {}
    bool IsRunning() const;
    // Stops the routine: it never resumes; its frame is destroyed at the end of the frame.
    void Stop();

private:
    std::weak_ptr<detail::RoutineTask> task_;
};

// Starts a routine that belongs to no component (it lives until it ends or World::Reset). Game
// code should prefer Component::StartRoutine so routines end with their owner.
RoutineHandle StartRoutine(Routine routine);

}  // namespace Engine
