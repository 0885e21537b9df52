#include "platform/engine/AsyncOperation.h"

#include <exception>

namespace Engine {

void AsyncOperation::OnCompleted(std::function<void()> callback) {
    if (done_) {
        callback();
        return;
    }
    callbacks_.push_back(std::move(callback));
}

void AsyncOperation::Complete() {
    if (done_) return;
    done_ = true;
    auto callbacks = std::move(callbacks_);
    callbacks_.clear();
    // A callback that throws must not cost the ones after it their single run; the first error
    // goes on to whoever completed the operation once every callback has run.
    std::exception_ptr firstError;
    for (auto& callback : callbacks) {
        try {
            callback();
        } catch (...) {
            if (!firstError) firstError = std::current_exception();
        }
    }
    if (firstError) std::rethrow_exception(firstError);
}

}  // namespace Engine
