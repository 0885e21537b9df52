#include "platform/java/VmHost.h"

#include <dlfcn.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/java/VmUnavailableError.h"
#include "platform/java/detail/ThreadAttachment.h"

namespace Java {
namespace {

constexpr const char* DefaultJavaHome = "/usr/lib/jvm/java-17-openjdk-amd64";

using CreateJavaVMFn = jint (*)(JavaVM**, void**, void*);
using GetCreatedJavaVMsFn = jint (*)(JavaVM**, jsize, jsize*);

struct HostState {
    std::mutex mutex;
    JavaVM* vm = nullptr;
    VmSettings settings;
    bool configured = false;             // a desktop VM is only made when the host asked for one
    std::optional<std::string> failure;  // reason of the last failed creation
};

HostState& State() {
    static HostState* state = new HostState();  // never destroyed: SDK threads may use it at exit
    return *state;
}

std::string ChooseJavaHome(const VmSettings& settings) {
    if (!settings.javaHome.empty()) return settings.javaHome;
    if (const char* env = std::getenv("JAVA_HOME"); env != nullptr && *env != '\0') return env;
    return DefaultJavaHome;
}

JavaVM* CreateVm(const VmSettings& settings) {
    std::string library = ChooseJavaHome(settings) + "/lib/server/libjvm.so";
    // The handle is kept for the life of the process: the VM is never unloaded.
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (handle == nullptr) {
        const char* why = dlerror();
        throw VmUnavailableError("cannot open " + library + (why != nullptr ? std::string(" (") + why + ")" : ""));
    }
    auto getCreated = reinterpret_cast<GetCreatedJavaVMsFn>(dlsym(handle, "JNI_GetCreatedJavaVMs"));
    auto create = reinterpret_cast<CreateJavaVMFn>(dlsym(handle, "JNI_CreateJavaVM"));
    if (getCreated == nullptr || create == nullptr) throw VmUnavailableError(library + " lacks the JNI entry points");

    // A VM created by someone else in this process (the process was started by java) is reused.
    JavaVM* existing = nullptr;
    jsize count = 0;
    if (getCreated(&existing, 1, &count) == JNI_OK && count > 0) return existing;

    std::vector<std::string> texts;
    texts.push_back("-Djava.class.path=" + settings.classPath);
    texts.push_back("-Xrs");  // leave SIGINT/SIGTERM/SIGQUIT to the host application
    texts.insert(texts.end(), settings.options.begin(), settings.options.end());
    std::vector<JavaVMOption> options(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) options[i].optionString = texts[i].data();
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = static_cast<jint>(options.size());
    args.options = options.data();
    args.ignoreUnrecognized = JNI_FALSE;

    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    jint rc = create(&vm, reinterpret_cast<void**>(&env), &args);
    if (rc != JNI_OK || vm == nullptr) {
        throw VmUnavailableError("JNI_CreateJavaVM failed with code " + std::to_string(rc) + " (" + library + ")");
    }
    // The creating thread is attached by the VM itself. A worker thread gets detached when it ends,
    // like any thread the bridge attached; the process's main thread stays attached until exit.
    // Should the record fail, the thread ends attached: the VM is still usable.
    if (syscall(SYS_gettid) != getpid()) (void)detail::ThreadAttachment::DetachAtThreadEnd(vm);
    return vm;
}

}  // namespace

void VmHost::SetJavaVM(JavaVM* vm) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.vm = vm;
    state.failure.reset();
}

void VmHost::Configure(VmSettings settings) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.settings = std::move(settings);
    state.configured = true;
    state.failure.reset();
}

JavaVM* VmHost::Get() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    if (state.vm != nullptr) return state.vm;
    if (state.failure) throw VmUnavailableError(*state.failure);
    if (!state.configured) {
        // Not remembered as a failure: the host may still configure or hand in a VM.
        throw VmUnavailableError("none was set (VmHost::SetJavaVM) or configured (VmHost::Configure)");
    }
    try {
        state.vm = CreateVm(state.settings);
    } catch (const VmUnavailableError& e) {
        // Remember the reason without its "Java VM unavailable: " prefix.
        constexpr std::string_view prefix = "Java VM unavailable: ";
        std::string reason = e.Message();
        if (reason.rfind(prefix, 0) == 0) reason.erase(0, prefix.size());
        state.failure = reason;
        throw;
    }
    return state.vm;
}

bool VmHost::IsAvailable() noexcept {
    try {
        return Get() != nullptr;
    } catch (...) {
        return false;
    }
}

}  // namespace Java
