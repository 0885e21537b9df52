#pragma once
// A Java class opened by name, with its static methods and fields and its no-argument constructor.
//
//   auto api = Java::JavaClass::Open("com.example.Api")
//                  .CallStaticObjectMethod("getInstance", "()Lcom/example/Api;");
//
// Names may use dots or slashes; a nested class is written with "$" ("a.b.Outer$Inner").
// Every failure (class or member missing, a Java exception) throws JavaException; without a VM
// VmUnavailableError; a name JNI cannot take (not UTF-8, U+0000, beyond the BMP) ArgumentError. Returned LocalRefs belong to the calling thread.

#include <jni.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/java/GlobalRef.h"
#include "platform/java/LocalRef.h"

namespace Java {

class JavaClass final {
public:
    static JavaClass Open(std::string_view name);
    // Android: classes of the app are only visible through the app's class loader from native
    // threads; once set, Open loads through it. Null goes back to JNI FindClass.
    static void SetClassLoader(GlobalRef loader);

    jclass Get() const noexcept { return static_cast<jclass>(class_.Get()); }
    // The name as given to Open, with dots.
    const std::string& Name() const noexcept { return name_; }

    [[nodiscard]] LocalRef<jobject> CallStaticObjectMethod(std::string_view method, std::string_view signature,
                                             std::initializer_list<jvalue> args = {}) const;
    void CallStaticVoidMethod(std::string_view method, std::string_view signature,
                              std::initializer_list<jvalue> args = {}) const;
    bool CallStaticBooleanMethod(std::string_view method, std::string_view signature,
                                 std::initializer_list<jvalue> args = {}) const;
    int32_t CallStaticIntMethod(std::string_view method, std::string_view signature,
                                std::initializer_list<jvalue> args = {}) const;
    // A static object field, e.g. an enumeration constant: ("levelUp", "La/b/Role$Event;").
    [[nodiscard]] LocalRef<jobject> GetStaticObjectField(std::string_view field, std::string_view signature) const;
    // A new object through the public constructor without arguments.
    [[nodiscard]] LocalRef<jobject> NewObject() const;

private:
    JavaClass(std::string name, GlobalRef cls) : name_(std::move(name)), class_(std::move(cls)) {}
    std::string name_;
    GlobalRef class_;
};

}  // namespace Java
