#pragma once
// Object: the base of every type whose instances the runtime creates (Type::CreateInstance).
// Callers reach the interfaces they expect with std::dynamic_pointer_cast:
//
//   auto entry = std::dynamic_pointer_cast<Game::AOT::IGameEntry>(type->CreateInstance());
//
// Header-only on purpose: hot-update modules derive from it and link nothing of ours. (Core::Object,
// in framework/AnyObject.h, is something else: the framework's "any value", a std::any.)

namespace HotRuntime {

class Object {
public:
    virtual ~Object() = default;

protected:
    Object() = default;
    Object(const Object&) = default;
    Object& operator=(const Object&) = default;
};

}  // namespace HotRuntime
