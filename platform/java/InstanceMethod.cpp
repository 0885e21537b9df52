/*
 * Checks the name and signature before the lookup, then passes null-terminated copies to the VM
 * and turns a failed lookup into a plain null.
 */
#include "platform/java/InstanceMethod.h"

#include <string>

#include "platform/java/Env.h"
#include "platform/java/detail/Utf16.h"

namespace Java {

jmethodID InstanceMethod::Find(JNIEnv* env, jclass cls, std::string_view name, std::string_view signature) {
    if (!detail::IsJniSafeName(name) || !detail::IsJniSafeName(signature)) return nullptr;
    jmethodID id = env->GetMethodID(cls, std::string(name).c_str(), std::string(signature).c_str());
    if (id == nullptr) Env::Clear(env);
    return id;
}

}  // namespace Java
