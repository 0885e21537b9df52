/*
 * Opens Java classes by name and calls their static members through JNI. Open takes the class from
 * the shared loader if one is set, else from FindClass, and keeps it as a global reference. The
 * calls then follow one path: get the thread's JNIEnv, look the member up, run it, and let
 * Env::Check turn a pending Java exception into a C++ one. The loader is the state shared between
 * threads, so a mutex guards it.
 */
#include "platform/java/JavaClass.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/engine/Errors.h"
#include "platform/java/Env.h"
#include "platform/java/JavaString.h"
#include "platform/java/detail/Utf16.h"

namespace Java {
namespace {

std::mutex loaderMutex;
GlobalRef& Loader() {
    static GlobalRef* loader = new GlobalRef();  // outlives static destruction on purpose
    return *loader;
}

std::string Dotted(std::string_view name) {
    std::string out(name);
    std::replace(out.begin(), out.end(), '/', '.');
    return out;
}

std::string Slashed(std::string_view name) {
    std::string out(name);
    std::replace(out.begin(), out.end(), '.', '/');
    return out;
}

// JNI reads names as modified UTF-8; anything else is refused before it reaches the VM.
void RequireJniName(std::string_view name, const char* what) {
    if (!detail::IsJniSafeName(name)) throw Engine::ArgumentError("Not a usable Java name: \"" + std::string(name) + "\"", what);
}

// Looks the id up anew on each call. The views need not end in a null character, so JNI gets
// std::string copies that live until the lookup returns.
jmethodID StaticMethod(JNIEnv* env, jclass cls, std::string_view method, std::string_view signature) {
    RequireJniName(method, "method");
    RequireJniName(signature, "signature");
    jmethodID id = env->GetStaticMethodID(cls, std::string(method).c_str(), std::string(signature).c_str());
    Env::Check(env);
    return id;
}

}  // namespace

void JavaClass::SetClassLoader(GlobalRef loader) {
    std::lock_guard lock(loaderMutex);
    // Moving in the new loader releases the old reference; an empty GlobalRef sends Open back to
    // FindClass.
    Loader() = std::move(loader);
}

JavaClass JavaClass::Open(std::string_view name) {
    RequireJniName(name, "name");
    JNIEnv* env = Env::Current();
    GlobalRef loader;
    {
        // The lock covers only the copy, not the Java call below. The copy is a global reference
        // of its own, so it stays valid if SetClassLoader replaces the shared one meanwhile.
        std::lock_guard lock(loaderMutex);
        loader = Loader();
    }
    jobject local = nullptr;
    if (loader) {
        LocalRef<jclass> loaderClass(env, env->GetObjectClass(loader.Get()));
        jmethodID loadClass = env->GetMethodID(loaderClass.Get(), "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
        Env::Check(env);
        auto javaName = JavaString::FromUtf8(env, Dotted(name));
        // ClassLoader.loadClass wants dots where FindClass wants slashes: "a/b/Outer$Inner" is
        // passed here as "a.b.Outer$Inner".
        local = env->CallObjectMethod(loader.Get(), loadClass, javaName.Get());
    } else {
        local = env->FindClass(Slashed(name).c_str());
    }
    LocalRef<jobject> cls(env, local);
    Env::Check(env);
    // The local reference ends with this call; the global one lets the JavaClass outlive it and be
    // used on other threads.
    return JavaClass(Dotted(name), GlobalRef::FromLocal(env, cls.Get()));
}

LocalRef<jobject> JavaClass::CallStaticObjectMethod(std::string_view method, std::string_view signature,
                                                    std::initializer_list<jvalue> args) const {
    JNIEnv* env = Env::Current();
    jmethodID id = StaticMethod(env, Get(), method, signature);
    // The values must match the signature in number, order and type: JNI reads each jvalue member
    // as the signature says and converts nothing.
    std::vector<jvalue> values(args);
    LocalRef<jobject> result(env, env->CallStaticObjectMethodA(Get(), id, values.data()));
    Env::Check(env);
    return result;
}

void JavaClass::CallStaticVoidMethod(std::string_view method, std::string_view signature,
                                     std::initializer_list<jvalue> args) const {
    JNIEnv* env = Env::Current();
    jmethodID id = StaticMethod(env, Get(), method, signature);
    std::vector<jvalue> values(args);
    env->CallStaticVoidMethodA(Get(), id, values.data());
    Env::Check(env);
}

bool JavaClass::CallStaticBooleanMethod(std::string_view method, std::string_view signature,
                                        std::initializer_list<jvalue> args) const {
    JNIEnv* env = Env::Current();
    jmethodID id = StaticMethod(env, Get(), method, signature);
    std::vector<jvalue> values(args);
    jboolean result = env->CallStaticBooleanMethodA(Get(), id, values.data());
    Env::Check(env);
    return result == JNI_TRUE;
}

int32_t JavaClass::CallStaticIntMethod(std::string_view method, std::string_view signature,
                                       std::initializer_list<jvalue> args) const {
    JNIEnv* env = Env::Current();
    jmethodID id = StaticMethod(env, Get(), method, signature);
    std::vector<jvalue> values(args);
    jint result = env->CallStaticIntMethodA(Get(), id, values.data());
    Env::Check(env);
    return result;
}

LocalRef<jobject> JavaClass::GetStaticObjectField(std::string_view field, std::string_view signature) const {
    RequireJniName(field, "field");
    RequireJniName(signature, "signature");
    JNIEnv* env = Env::Current();
    jfieldID id = env->GetStaticFieldID(Get(), std::string(field).c_str(), std::string(signature).c_str());
    // A missing field gives a null id and a pending exception, so this must throw before the id is
    // used.
    Env::Check(env);
    LocalRef<jobject> value(env, env->GetStaticObjectField(Get(), id));
    Env::Check(env);
    return value;
}

LocalRef<jobject> JavaClass::NewObject() const {
    JNIEnv* env = Env::Current();
    jmethodID ctor = env->GetMethodID(Get(), "<init>", "()V");
    Env::Check(env);
    LocalRef<jobject> object(env, env->NewObject(Get(), ctor));
    Env::Check(env);
    return object;
}

}  // namespace Java
