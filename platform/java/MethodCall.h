#pragma once
// Calls a public instance method by name, choosing the overload through reflection from the
// types of the arguments, the way a scripting bridge does:
//
//   Java::MethodCall::CallVoid(api.Get(), "setEventListener", {Java::ObjectArg{proxy}});
//   Java::MethodCall::CallVoid(api.Get(), "showProtocol", {});
//
// Matching: null fits any reference parameter; bool fits boolean/Boolean; int32 fits int, long,
// float, double and their boxes; text fits String (or a supertype); an object fits a parameter
// it is an instance of. Exact matches win over widening and boxing. A result of the method is
// dropped. Throws Engine::KeyNotFoundError when no public method fits, JavaException when the
// method throws, VmUnavailableError without a VM.

#include <jni.h>

#include <span>
#include <string_view>

#include "platform/java/JavaValue.h"

namespace Java {

class MethodCall final {
public:
    static void CallVoid(jobject target, std::string_view method, std::span<const JavaValue> args);
    static void CallVoid(jobject target, std::string_view method, std::initializer_list<JavaValue> args) {
        CallVoid(target, method, std::span<const JavaValue>(args.begin(), args.size()));
    }
};

}  // namespace Java
