#pragma once
// Handle<T>: a weak reference to a scene object or component. It never dangles and never keeps
// its target alive: once the target is destroyed (GameObject::Destroy), every presence test is
// false at once, although the memory is only freed at the end of the frame.
//
//   Engine::Handle<Engine::TextLabel> label = ...;
//   if (label) label->SetText("...");       // presence test first: a missing reference is normal
//
// Store Handles in fields; a raw pointer from Get() is only good until the end of the frame.

#include <memory>
#include <type_traits>

#include "platform/engine/Errors.h"

namespace Engine {

template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    // From a live target (a component or a GameObject). A null pointer gives an absent handle.
    Handle(T* target) {
        if (target) ptr_ = std::static_pointer_cast<T>(target->shared_from_this());
    }
    Handle(T& target) : Handle(&target) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Handle(const Handle<U>& other) : ptr_(other.Weak()) {}

    // True while the target exists and has not been destroyed.
    bool IsPresent() const {
        auto p = ptr_.lock();
        return p && !p->IsDestroyed();
    }
    explicit operator bool() const { return IsPresent(); }

    // The target, or nullptr when absent.
    T* Get() const {
        auto p = ptr_.lock();
        return p && !p->IsDestroyed() ? p.get() : nullptr;
    }
    // Throws InvalidOperationError when absent: test presence first.
    T* operator->() const {
        T* p = Get();
        if (!p) throw InvalidOperationError("The object of this handle has been destroyed or was never set.");
        return p;
    }
    T& operator*() const { return *operator->(); }

    void Reset() { ptr_.reset(); }
    const std::weak_ptr<T>& Weak() const { return ptr_; }

    // Same target (both absent counts as equal).
    friend bool operator==(const Handle& a, const Handle& b) { return a.Get() == b.Get(); }

private:
    std::weak_ptr<T> ptr_;
};

}  // namespace Engine
