#include "platform/engine/AsyncOperation.h"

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
    for (auto& callback : callbacks) callback();
}

}  // namespace Engine
