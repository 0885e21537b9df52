#pragma once
// Owns one JNI local reference and deletes it when it goes out of scope.
//
//   Java::LocalRef<jclass> cls(env, env->FindClass("java/lang/String"));
//
// A local reference belongs to the thread (and native frame) that made it: never keep one in a
// static or hand it to another thread; promote it with GlobalRef for that.

#include <jni.h>

#include <utility>

namespace Java {

template <typename T = jobject>
class LocalRef final {
public:
    LocalRef() = default;
    LocalRef(JNIEnv* env, T ref) noexcept : env_(env), ref_(ref) {}
    ~LocalRef() { Reset(); }
    LocalRef(LocalRef&& other) noexcept
        : env_(std::exchange(other.env_, nullptr)), ref_(std::exchange(other.ref_, nullptr)) {}
    LocalRef& operator=(LocalRef&& other) noexcept {
        if (this != &other) {
            Reset();
            env_ = std::exchange(other.env_, nullptr);
            ref_ = std::exchange(other.ref_, nullptr);
        }
        return *this;
    }
    LocalRef(const LocalRef&) = delete;
    LocalRef& operator=(const LocalRef&) = delete;

    T Get() const noexcept { return ref_; }
    explicit operator bool() const noexcept { return ref_ != nullptr; }
    // Gives up ownership; the caller deletes the reference.
    [[nodiscard]] T Release() noexcept { return std::exchange(ref_, nullptr); }
    void Reset() noexcept {
        if (ref_ != nullptr && env_ != nullptr) env_->DeleteLocalRef(ref_);
        ref_ = nullptr;
    }

private:
    JNIEnv* env_ = nullptr;
    T ref_ = nullptr;
};

}  // namespace Java
