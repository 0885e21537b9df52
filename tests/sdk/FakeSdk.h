#pragma once
// The test's hand on the fake publisher SDK (samples/publisher-sdk, class tarmac.fakesdk.Script),
// and a VM configured once per process with the bridge's jar and the fake SDK.

#include <gtest/gtest.h>

#include <mutex>
#include <string>

#include "platform/java/Env.h"
#include "platform/java/JavaClass.h"
#include "platform/java/JavaString.h"
#include "platform/java/VmHost.h"

namespace FakeSdk {

inline void EnsureVm() {
    static std::once_flag once;
    std::call_once(once, [] {
        Java::VmHost::Configure({.classPath = SDK_TEST_CLASS_PATH, .javaHome = {}, .options = {"-Xmx128m", "-Xcheck:jni", "-XX:-UsePerfData"}});
    });
}

inline Java::JavaClass Script() { return Java::JavaClass::Open("tarmac.fakesdk.Script"); }

inline void Reset() { Script().CallStaticVoidMethod("reset", "()V"); }

inline void Set(const std::string& key, const std::string& value) {
    JNIEnv* env = Java::Env::Current();
    auto k = Java::JavaString::FromUtf8(env, key);
    auto v = Java::JavaString::FromUtf8(env, value);
    jvalue args[2]{};
    args[0].l = k.Get();
    args[1].l = v.Get();
    Script().CallStaticVoidMethod("set", "(Ljava/lang/String;Ljava/lang/String;)V", {args[0], args[1]});
}

// Every call the game made, one a line.
inline std::string Calls() {
    auto text = Script().CallStaticObjectMethod("calls", "()Ljava/lang/String;");
    return Java::JavaString::ToUtf8(Java::Env::Current(), static_cast<jstring>(text.Get()));
}

// Sends a held answer ("protocol", "init", "login", ...) on an SDK thread.
inline bool Release(const std::string& what) {
    auto w = Java::JavaString::FromUtf8(Java::Env::Current(), what);
    jvalue arg{};
    arg.l = w.Get();
    return Script().CallStaticBooleanMethod("release", "(Ljava/lang/String;)Z", {arg});
}

// Waits until every SDK answer thread started so far has finished (their actions are queued).
inline void AwaitIdle() { Script().CallStaticVoidMethod("awaitIdle", "()V"); }

// The setter record of a bean ("setX=v|setY=w").
inline std::string Sets(jobject bean) {
    JNIEnv* env = Java::Env::Current();
    Java::LocalRef<jclass> cls(env, env->GetObjectClass(bean));
    jmethodID sets = env->GetMethodID(cls.Get(), "sets", "()Ljava/lang/String;");
    Java::LocalRef<jstring> text(env, static_cast<jstring>(env->CallObjectMethod(bean, sets)));
    Java::Env::Check(env);
    return Java::JavaString::ToUtf8(env, text.Get());
}

}  // namespace FakeSdk
