#pragma once
// The JNIEnv of the calling thread. A native thread is attached to the VM on its first call and
// detached when it ends (after its thread_local objects are gone; the main thread stays attached
// until the process exits); Java threads (an SDK thread calling a proxy) already have one.
//
//   JNIEnv* env = Java::Env::Current();     // throws VmUnavailableError without a VM
//   env->CallVoidMethod(...);
//   Java::Env::Check(env);                  // a pending Java exception becomes JavaException
//
// A JNIEnv belongs to its thread: never hand it to another thread.

#include <jni.h>

#include "platform/engine/Errors.h"

namespace Java {

class Env final {
public:
    static JNIEnv* Current();
    // Throws JavaException (clearing the Java exception) when one is pending; else does nothing.
    // The error records the caller's place.
    static void Check(JNIEnv* env, Engine::SourceLocation where = Engine::SourceLocation::current());
    // Clears a pending Java exception without looking at it.
    static void Clear(JNIEnv* env) noexcept;
};

}  // namespace Java
