#include "platform/java/Env.h"

#include <string>

#include "platform/java/JavaException.h"
#include "platform/java/LocalRef.h"
#include "platform/java/VmHost.h"
#include "platform/java/VmUnavailableError.h"
#include "platform/java/detail/ThreadAttachment.h"

namespace Java {
namespace {

// The version asked of a VM that is already running (a desktop VM the host started, or the
// application's VM on a device): 1.6, which every VM accepts. Device runtimes refuse newer
// versions with JNI_EVERSION, and the bridge uses nothing that came after 1.6.
constexpr jint AttachVersion = JNI_VERSION_1_6;

}  // namespace

JNIEnv* Env::Current() {
    JavaVM* vm = VmHost::Get();
    JNIEnv* env = nullptr;
    jint rc = vm->GetEnv(reinterpret_cast<void**>(&env), AttachVersion);
    if (rc == JNI_OK) return env;
    if (rc != JNI_EDETACHED) throw VmUnavailableError("GetEnv failed with code " + std::to_string(rc));
    JavaVMAttachArgs args{};
    args.version = AttachVersion;
    args.name = const_cast<char*>("tarmac-native");
    args.group = nullptr;
    if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), &args) != JNI_OK || env == nullptr) {
        throw VmUnavailableError("cannot attach this thread to the Java VM");
    }
    if (!detail::ThreadAttachment::DetachAtThreadEnd(vm)) {
        vm->DetachCurrentThread();  // never leave a thread attached that nothing would detach
        throw VmUnavailableError("cannot arrange for this thread to be detached from the Java VM");
    }
    return env;
}

void Env::Check(JNIEnv* env, Engine::SourceLocation where) {
    // Owned at once: building the error allocates, and a throw there must not leak the reference.
    LocalRef<jthrowable> thrown(env, env->ExceptionOccurred());
    if (!thrown) return;
    env->ExceptionClear();
    throw JavaException::FromThrowable(env, thrown.Get(), where);
}

void Env::Clear(JNIEnv* env) noexcept {
    if (env->ExceptionCheck()) env->ExceptionClear();
}

}  // namespace Java
