#pragma once
// Component: the base of every script attached to a GameObject. Subclasses override the hooks
// they need; the engine calls them on the main thread, in this frame order:
//   Awake     when the component wakes: when it is added to an object that is active in the
//             hierarchy, or later when the object becomes active;
//   Start     before its first Update (step 2 of the frame after it woke, or of the same frame
//             when it woke during the scene load of step 1);
//   Update    once per frame while the object is active in the hierarchy (step 3);
//   OnFocus / OnPause / OnQuit   application notifications;
//   OnDestroy when the component or its object is destroyed (at once, not at the end of frame).
// An exception from a hook is logged with its full text; the frame goes on.
//
// Components are owned by their GameObject; hold them through Handle<T>.

#include <memory>
#include <string>

#include "platform/engine/Routine.h"

namespace Engine {

class GameObject;

class Component : public std::enable_shared_from_this<Component> {
public:
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    // The owning object. Valid for the component's whole life, destroyed or not.
    GameObject& gameObject() const { return *owner_; }
    bool IsDestroyed() const { return destroyed_; }
    // Destroyed, or the owner is inactive in the hierarchy.
    bool IsActiveAndAlive() const;

    // Starts `routine` on this component and runs its first step at once. The routine ends with
    // the component. On a destroyed component nothing runs and an absent handle comes back.
    RoutineHandle StartRoutine(Routine routine);
    // Stops every routine of this component (their frames are destroyed at the end of the frame).
    void StopAllRoutines();

protected:
    Component() = default;

    virtual void Awake() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnFocus(bool /*focused*/) {}
    virtual void OnPause(bool /*paused*/) {}
    virtual void OnQuit() {}
    virtual void OnDestroy() {}

private:
    friend class GameObject;
    friend struct ComponentAccess;

    GameObject* owner_ = nullptr;
    bool woken_ = false;
    bool started_ = false;
    bool destroyed_ = false;
};

}  // namespace Engine
