/*
 * Runs coroutines as tasks in one shared list. Start runs a routine to its first wait; the Wait
 * functions record on the task which coroutine to continue and what it waits for, and the two
 * resume passes continue the tasks whose condition is met. Stopping just sets a flag that the
 * passes respect, while Sweep and Clear take tasks off the list. The list has no lock, so all of
 * this must happen on one thread.
 */
#include "platform/engine/Routine.h"

#include <algorithm>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Errors.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/engine/detail/Scheduler.h"

namespace Engine {

Routine Routine::Completed() { co_return; }

namespace detail {
namespace {

struct SchedulerState {
    std::vector<std::shared_ptr<RoutineTask>> tasks;
    uint64_t endOfFrameEpoch = 0;
};

SchedulerState& RoutineScheduler() {
    static SchedulerState state;
    return state;
}

// Resumes, in order, every task that `ready` selects. Works on a snapshot: routines started
// during the pass run their first step on their own and wait for a later pass.
template <class Ready>
void ResumeWhere(Ready ready) {
    // The copied pointers also keep tasks alive if a resumed routine causes a Sweep or Clear. The
    // stopped flag is read at each task's turn, so a routine stopped by an earlier one in this
    // pass does not run.
    auto snapshot = RoutineScheduler().tasks;
    for (auto& task : snapshot) {
        if (task->stopped || task->state == RoutineTask::State::Finished) continue;
        if (task->OwnerGone()) {
            task->stopped = true;
            continue;
        }
        if (ready(*task)) task->Resume();
    }
}

}  // namespace

// Moves the resume point without changing the wait state. A null task is ignored here, whereas the
// Wait functions require one.
void SetCurrent(RoutineTask* task, std::coroutine_handle<> leaf) {
    if (task) task->current = leaf;
}

void WaitNextFrame(RoutineTask* task, std::coroutine_handle<> leaf) {
    task->current = leaf;
    task->state = RoutineTask::State::NextFrame;
    task->frame = Time::FrameCount();
}

void WaitEndOfFrame(RoutineTask* task, std::coroutine_handle<> leaf) {
    task->current = leaf;
    task->state = RoutineTask::State::EndOfFrame;
    // Remembers the current pass number, so a routine that waits again during an end-of-frame pass
    // is left for the next one.
    task->epoch = RoutineScheduler().endOfFrameEpoch;
}

void WaitAsync(RoutineTask* task, std::coroutine_handle<> leaf, AsyncOperation* op) {
    task->current = leaf;
    task->state = RoutineTask::State::Async;
    // The task keeps a bare pointer, so the operation must stay alive until the wait ends.
    task->op = op;
}

bool RoutineTask::OwnerGone() const {
    if (!hasOwner) return false;
    auto component = owner.lock();
    return !component || component->IsDestroyed();
}

void RoutineTask::Bind(RoutineTask& task, Routine routine) {
    task.root = std::move(routine);
    // The promise stores the task's address, so the task must not move in memory; Start allocates
    // it on the heap for its whole life.
    task.root.handle_.promise().task = &task;
    task.current = task.root.handle_;
}

void RoutineTask::Resume() {
    // Set before resuming, because the coroutine's next wait overwrites state and op; resetting
    // them afterwards would erase that wait.
    state = State::Running;
    op = nullptr;
    current.resume();
    // Tests the root, not the resumed leaf: an inner coroutine may finish while the routine goes
    // on. An exception that ended the root is logged here and goes no further.
    if (root.Done()) {
        state = State::Finished;
        if (auto error = root.handle_.promise().error) Log::Error(ErrorText(error));
    }
}

RoutineHandle Scheduler::Start(Routine routine, const std::shared_ptr<Component>& owner) {
    if (!routine.Valid() || routine.Done()) return {};
    if (owner && owner->IsDestroyed()) return {};
    auto task = std::make_shared<RoutineTask>();
    task->hasOwner = static_cast<bool>(owner);
    task->owner = owner;
    RoutineTask::Bind(*task, std::move(routine));
    // Listed before its first step, so that step can already be counted, or stopped through its
    // owner.
    RoutineScheduler().tasks.push_back(task);
    task->Resume();  // the first step runs at once
    return RoutineHandle(task);
}

void Scheduler::StopOwnedBy(const Component* owner) {
    // Only marks the tasks; erasing here would break a loop over the list that is already in
    // progress, and Sweep frees them later.
    for (auto& task : RoutineScheduler().tasks)
        if (task->hasOwner && task->owner.lock().get() == owner) task->stopped = true;
}

void Scheduler::ResumeFrameWaits() {
    const int64_t frame = Time::FrameCount();
    ResumeWhere([frame](RoutineTask& task) {
        // A wait begun in frame 7 is ready from frame 8 on, so a routine looping on this wait
        // advances once per frame.
        return (task.state == RoutineTask::State::NextFrame && task.frame < frame) ||
               (task.state == RoutineTask::State::Async && task.op && task.op->IsDone());
    });
}

void Scheduler::ResumeEndOfFrameWaits() {
    // Raised before the pass: a wait recorded at 4 is ready when the counter becomes 5, but one
    // recorded during that pass holds 5 and waits for 6.
    const uint64_t epoch = ++RoutineScheduler().endOfFrameEpoch;
    ResumeWhere([epoch](RoutineTask& task) {
        return task.state == RoutineTask::State::EndOfFrame && task.epoch < epoch;
    });
}

void Scheduler::Sweep() {
    auto& tasks = RoutineScheduler().tasks;
    for (auto& task : tasks)
        if (!task->stopped && task->state != RoutineTask::State::Finished && task->OwnerGone()) task->stopped = true;
    // Move the dead ones out before destroying them: a frame's destructors may start or stop
    // other routines.
    std::vector<std::shared_ptr<RoutineTask>> dead;
    // The stable form preserves start order, which is also the order of resuming.
    auto keep = std::stable_partition(tasks.begin(), tasks.end(), [](const auto& task) {
        return !task->stopped && task->state != RoutineTask::State::Finished;
    });
    dead.assign(std::make_move_iterator(keep), std::make_move_iterator(tasks.end()));
    tasks.erase(keep, tasks.end());
    dead.clear();
}

void Scheduler::Clear() {
    auto dead = std::move(RoutineScheduler().tasks);
    RoutineScheduler().tasks.clear();
    // A resume pass in progress may still hold these tasks in its snapshot; the flag makes it skip
    // them.
    for (auto& task : dead) task->stopped = true;
    dead.clear();
}

size_t Scheduler::Count() {
    size_t n = 0;
    for (auto& task : RoutineScheduler().tasks)
        if (!task->stopped && task->state != RoutineTask::State::Finished) ++n;
    return n;
}

}  // namespace detail

bool RoutineHandle::IsRunning() const {
    auto task = task_.lock();
    return task && !task->stopped && task->state != detail::RoutineTask::State::Finished && !task->OwnerGone();
}

void RoutineHandle::Stop() {
    // A routine that stops itself still runs on to its next suspension, since the flag is read
    // between steps.
    if (auto task = task_.lock()) task->stopped = true;
}

// With no owner, the routine lasts until it finishes, is stopped through its handle or is cleared.
RoutineHandle StartRoutine(Routine routine) { return detail::Scheduler::Start(std::move(routine), nullptr); }

}  // namespace Engine
