#pragma once
// Internal: remembers that the bridge attached the calling thread, so that the thread is detached
// from the VM when it ends (a thread that ends attached leaks its Java thread object). The detach
// comes after the thread's C++ thread_local objects were destroyed, also those holding Java
// references. The process's main thread stays attached until the process exits.

#include <jni.h>

namespace Java::detail {

class ThreadAttachment final {
public:
    // False when the record cannot be made (the system is out of thread-specific keys or memory):
    // the thread would then end attached.
    static bool DetachAtThreadEnd(JavaVM* vm) noexcept;
};

}  // namespace Java::detail
