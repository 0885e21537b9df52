#pragma once
// One argument of a call by name (MethodCall) or of a raw setter call: null, a primitive, text,
// or a Java object the caller keeps owning.
//
//   std::vector<Java::JavaValue> args{std::string("abc"), int32_t{5}, Java::ObjectArg{bean.Get()}};
//
// Write integers with their width (int32_t{5}): a bare literal could pick another alternative.

#include <jni.h>

#include <cstdint>
#include <string>
#include <variant>

namespace Java {

// A Java object handed to a call; the reference is borrowed, not released by the bridge.
struct ObjectArg {
    jobject ref = nullptr;
};

using JavaValue = std::variant<std::monostate, bool, int32_t, int64_t, float, double, std::string, ObjectArg>;

// A short name of the alternative held: "null", "bool", "int32", "int64", "float", "double",
// "string" or "object".
const char* TypeName(const JavaValue& value) noexcept;

}  // namespace Java
