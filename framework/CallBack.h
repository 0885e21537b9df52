#pragma once
// The framework's plain function types. An empty function stands for "none".
//
//   Core::CallBack<> done = [] { ... };                            // no argument: CallBack<>
//   Core::CallBack<const Core::Object&> withResult = [](const Core::Object& r) { ... };
//   Core::CallBackT<bool, int64_t, const Core::Object&> predicate;   // result type first
//
// C++ spells the argument-free CallBack as CallBack<>. CallBack takes up to six arguments and returns nothing; CallBackT<R, ...> returns R and takes
// up to three arguments.

#include <functional>

namespace Core {

template <typename... Args>
struct CallBackArity {
    static_assert(sizeof...(Args) <= 6, "CallBack takes at most six arguments.");
    using type = std::function<void(Args...)>;
};

template <typename R, typename... Args>
struct CallBackTArity {
    static_assert(sizeof...(Args) <= 3, "CallBackT takes a result type and at most three arguments.");
    using type = std::function<R(Args...)>;
};

template <typename... Args>
using CallBack = typename CallBackArity<Args...>::type;

template <typename R, typename... Args>
using CallBackT = typename CallBackTArity<R, Args...>::type;

}  // namespace Core
