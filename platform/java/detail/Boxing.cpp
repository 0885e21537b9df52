/*
 * Boxes a primitive by calling the static valueOf of its Java class.
 */
#include "platform/java/detail/Boxing.h"

#include "platform/java/Env.h"

namespace Java::detail {

// The signature must match both the box class and the member set in raw, since valueOf reads that
// member of the union.
LocalRef<jobject> Boxed(JNIEnv* env, const char* boxClass, const char* valueOfSignature, jvalue raw) {
    LocalRef<jclass> cls(env, env->FindClass(boxClass));
    Env::Check(env);
    jmethodID valueOf = env->GetStaticMethodID(cls.Get(), "valueOf", valueOfSignature);
    Env::Check(env);
    LocalRef<jobject> boxed(env, env->CallStaticObjectMethodA(cls.Get(), valueOf, &raw));
    Env::Check(env);
    return boxed;
}

}  // namespace Java::detail
