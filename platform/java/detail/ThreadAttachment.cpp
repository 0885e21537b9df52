#include "platform/java/detail/ThreadAttachment.h"

#include <pthread.h>

namespace Java::detail {
namespace {

// Detaches the ending thread. A thread-specific value's destructor runs after every C++
// thread_local of the thread was destroyed, so a GlobalRef that dies there (and attaches the
// thread again to release itself) is still followed by the detach.
void DetachEndingThread(void* vm) noexcept {
    // Runs when the native thread ends; the thread is not inside a Java frame then, which holds
    // for every thread that reaches its own end.
    static_cast<JavaVM*>(vm)->DetachCurrentThread();
}

struct AttachedKey {
    pthread_key_t key{};
    bool made = pthread_key_create(&key, &DetachEndingThread) == 0;
};

}  // namespace

bool ThreadAttachment::DetachAtThreadEnd(JavaVM* vm) noexcept {
    static const AttachedKey attached;  // one key for the process, never deleted
    return attached.made && pthread_setspecific(attached.key, vm) == 0;
}

}  // namespace Java::detail
