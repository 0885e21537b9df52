#pragma once
// Internal: the routine scheduler behind Routine, Component::StartRoutine and the frame loop.

#include <coroutine>
#include <cstdint>
#include <memory>

#include "platform/engine/Routine.h"

namespace Engine {
class Component;
}

namespace Engine::detail {

struct RoutineTask {
    enum class State { Running, NextFrame, EndOfFrame, Async, Finished };

    Routine root;
    std::weak_ptr<Component> owner;
    bool hasOwner = false;
    bool stopped = false;
    State state = State::Running;
    std::coroutine_handle<> current;  // the leaf that waits; resuming it continues the chain
    int64_t frame = 0;                // frame of a NextFrame wait
    uint64_t epoch = 0;               // end-of-frame epoch of an EndOfFrame wait
    AsyncOperation* op = nullptr;     // kept alive by the awaiter inside the waiting frame

    bool OwnerGone() const;
    // Runs the routine until its next wait or its end. An error that reaches the top is logged.
    void Resume();
    std::coroutine_handle<> RootHandle() const { return root.handle_; }
    static void Bind(RoutineTask& task, Routine routine);
};

class Scheduler {
public:
    static RoutineHandle Start(Routine routine, const std::shared_ptr<Component>& owner);
    static void StopOwnedBy(const Component* owner);
    static void ResumeFrameWaits();
    static void ResumeEndOfFrameWaits();
    // Frees the frames of finished and stopped routines.
    static void Sweep();
    static void Clear();
    static size_t Count();
};

}  // namespace Engine::detail
