#pragma once
// Owns one JNI global reference: usable from any thread and across frames, so it is what statics
// and long-lived handles hold. Copying makes a new global reference to the same object.
//
//   Java::GlobalRef api = Java::GlobalRef::FromLocal(env, local.Get());
//
// Deleting attaches the calling thread when needed, so a GlobalRef may die on any thread.

#include <jni.h>

namespace Java {

class GlobalRef final {
public:
    GlobalRef() = default;
    // A new global reference to `object` (null stays null). Throws VmUnavailableError without a VM.
    [[nodiscard]] static GlobalRef FromLocal(JNIEnv* env, jobject object);
    ~GlobalRef();
    GlobalRef(const GlobalRef& other);
    GlobalRef& operator=(const GlobalRef& other);
    GlobalRef(GlobalRef&& other) noexcept;
    GlobalRef& operator=(GlobalRef&& other) noexcept;

    jobject Get() const noexcept { return ref_; }
    explicit operator bool() const noexcept { return ref_ != nullptr; }
    void Reset() noexcept;

private:
    explicit GlobalRef(jobject ref) noexcept : ref_(ref) {}
    jobject ref_ = nullptr;
};

}  // namespace Java
