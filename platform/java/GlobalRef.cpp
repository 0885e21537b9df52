/*
 * Ties a JNI global reference to the lifetime of a C++ object: copies ask the VM for a reference
 * of their own, moves hand over the existing one, and destruction and move assignment release
 * through Reset.
 */
#include "platform/java/GlobalRef.h"

#include <utility>

#include "platform/java/Env.h"

namespace Java {

GlobalRef GlobalRef::FromLocal(JNIEnv* env, jobject object) {
    if (object == nullptr) return GlobalRef();
    return GlobalRef(env->NewGlobalRef(object));
}

GlobalRef::~GlobalRef() { Reset(); }

GlobalRef::GlobalRef(const GlobalRef& other) {
    if (other.ref_ != nullptr) ref_ = Env::Current()->NewGlobalRef(other.ref_);
}

GlobalRef& GlobalRef::operator=(const GlobalRef& other) {
    if (this != &other) {
        // The copy is made first, so a throw from Env::Current leaves this object's old reference
        // in place.
        GlobalRef copy(other);
        *this = std::move(copy);
    }
    return *this;
}

GlobalRef::GlobalRef(GlobalRef&& other) noexcept : ref_(std::exchange(other.ref_, nullptr)) {}

GlobalRef& GlobalRef::operator=(GlobalRef&& other) noexcept {
    if (this != &other) {
        Reset();
        ref_ = std::exchange(other.ref_, nullptr);
    }
    return *this;
}

void GlobalRef::Reset() noexcept {
    if (ref_ == nullptr) return;
    try {
        Env::Current()->DeleteGlobalRef(ref_);
    } catch (...) {
        // No VM any more: nothing to release.
    }
    ref_ = nullptr;
}

}  // namespace Java
