#pragma once
// Internal: remembers that the bridge attached the calling thread, so that the thread is detached
// from the VM when it ends (a thread that ends attached leaks its Java thread object).

#include <jni.h>

namespace Java::detail {

class ThreadAttachment final {
public:
    static void DetachAtThreadEnd(JavaVM* vm);
};

}  // namespace Java::detail
