#pragma once
// Raw access for exact-signature calls: the id of an instance method found by its name and JNI
// signature, for callers that make the JNI call themselves (a bean setter that returns the bean,
// called as an object-returning method whose result is dropped).
//
//   jmethodID id = Java::InstanceMethod::Find(env, cls.Get(), "setName", "(Ljava/lang/String;)La/b/Bean;");
//   if (id == nullptr) ...   // the class has no such method: nothing to call
//
// A name or signature JNI cannot read (not UTF-8, U+0000, a character beyond the BMP) is refused
// here, before it reaches the VM: JNI reads names as modified UTF-8, and Android's CheckJNI aborts
// the process on anything else.

#include <jni.h>

#include <string_view>

namespace Java {

class InstanceMethod final {
public:
    InstanceMethod() = delete;

    // The method's id; null when the class has no such method (the pending NoSuchMethodError is
    // cleared) or when the name or signature is not one JNI can take. `cls` must not be null.
    static jmethodID Find(JNIEnv* env, jclass cls, std::string_view name, std::string_view signature);
};

}  // namespace Java
