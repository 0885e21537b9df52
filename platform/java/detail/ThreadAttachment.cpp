#include "platform/java/detail/ThreadAttachment.h"

namespace Java::detail {
namespace {

struct Attached {
    JavaVM* vm = nullptr;
    ~Attached() {
        // Runs when the native thread ends; the thread must not be inside a Java frame then, which
        // holds for every thread that reaches its own end.
        if (vm != nullptr) vm->DetachCurrentThread();
    }
};

thread_local Attached attached;

}  // namespace

void ThreadAttachment::DetachAtThreadEnd(JavaVM* vm) { attached.vm = vm; }

}  // namespace Java::detail
