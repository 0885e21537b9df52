#pragma once
// Internal: a primitive value boxed into its Java class through the class's static valueOf
// ("java/lang/Integer" with "(I)Ljava/lang/Integer;", ...). Shared by the call by name and the
// proxy dispatcher.

#include <jni.h>

#include "platform/java/LocalRef.h"

namespace Java::detail {

// The boxed value as a local reference of the calling thread. Throws JavaException on failure.
LocalRef<jobject> Boxed(JNIEnv* env, const char* boxClass, const char* valueOfSignature, jvalue raw);

}  // namespace Java::detail
