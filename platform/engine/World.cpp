/*
 * Passes the frame loop's routine hooks on to the scheduler, and brings the engine's process-wide
 * state back to its start by clearing objects, routines, scenes, main thread work, the application
 * and the clocks in turn.
 */
#include "platform/engine/World.h"

#include "platform/engine/Application.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/engine/detail/Scheduler.h"

namespace Engine {

void WorldAccess::ResumeFrameWaits() { detail::Scheduler::ResumeFrameWaits(); }
void WorldAccess::ResumeEndOfFrameWaits() { detail::Scheduler::ResumeEndOfFrameWaits(); }
size_t WorldAccess::RunningRoutineCount() { return detail::Scheduler::Count(); }

void World::Reset() {
    WorldAccess::ClearAll();
    detail::Scheduler::Clear();
    SceneManager::Reset();
    MainThread::Reset();
    Application::Reset();
    Time::Reset();
}

}  // namespace Engine
