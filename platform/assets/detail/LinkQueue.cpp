#include "platform/assets/detail/LinkQueue.h"

namespace Assets::detail {

void LinkQueue::Link(Item& item) noexcept {
    try {
        std::string error = item.part.Commit(item.finalPath, item.size);
        done_(item, error);
    } catch (const std::exception&) {
        // Out of memory for a path or a notice: the file goes uncounted, and the download,
        // which counts what it did not finish as failed, fails rather than claim it.
    }
}

void LinkQueue::Submit(Item item) {
    bool drain = false;
    {
        std::lock_guard lock(mutex_);
        if (!linking_) {
            linking_ = drain = true;
        } else if (waiting_.size() < MaxWaiting) {
            // The linking worker looks at the list again, under this lock, before it stops: an
            // item added here is always linked.
            waiting_.push_back(std::move(item));
            return;
        }
        // Else the list is full: this worker links its own file beside the one draining it.
    }
    Link(item);
    if (!drain) return;
    std::vector<Item> batch;
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            batch.swap(waiting_);
            if (batch.empty()) {
                linking_ = false;
                return;
            }
        }
        for (auto& waiting : batch) Link(waiting);
        batch.clear();  // closes the linked files, outside the lock
    }
}

}  // namespace Assets::detail
