/*
 * Tells whether a component can still act, and hands its routines to the scheduler with the
 * component as owner, so they can be stopped together.
 */
#include "platform/engine/Component.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/detail/Scheduler.h"

namespace Engine {

Component::~Component() = default;

bool Component::IsActiveAndAlive() const { return !destroyed_ && owner_ && owner_->ActiveInHierarchy(); }

RoutineHandle Component::StartRoutine(Routine routine) {
    if (destroyed_) return {};
    // shared_from_this throws unless a shared_ptr already owns the component, so constructors
    // cannot start routines.
    return detail::Scheduler::Start(std::move(routine), shared_from_this());
}

void Component::StopAllRoutines() { detail::Scheduler::StopOwnedBy(this); }

}  // namespace Engine
