#include "platform/assets/detail/HashBehind.h"

#include <system_error>

#include "platform/assets/Sha256.h"

namespace Assets::detail {

HashBehind::HashBehind(Sha256& hasher, Release release) : hasher_(hasher), release_(std::move(release)) {
    try {
        thread_ = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        // No thread: Add hashes on the caller's.
    }
}

HashBehind::~HashBehind() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
    for (auto& [buffer, bytes] : queue_) release_(std::move(buffer));  // the thread is gone: no lock needed
}

void HashBehind::Add(std::unique_ptr<char[]> buffer, size_t bytes) {
    if (!thread_.joinable()) {
        hasher_.Update(buffer.get(), bytes);
        release_(std::move(buffer));
        return;
    }
    {
        std::lock_guard lock(mutex_);
        queue_.emplace_back(std::move(buffer), bytes);
    }
    changed_.notify_all();
}

void HashBehind::Drain() {
    std::unique_lock lock(mutex_);
    // The thread clears `hashing_` under the lock after its last Update: once the queue is empty
    // and nothing is in hand, every Update happened before this returns.
    changed_.wait(lock, [this] { return queue_.empty() && !hashing_; });
}

void HashBehind::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stop_ || !queue_.empty(); });
        if (stop_) return;
        auto [buffer, bytes] = std::move(queue_.front());
        queue_.pop_front();
        hashing_ = true;
        lock.unlock();
        hasher_.Update(buffer.get(), bytes);
        release_(std::move(buffer));
        lock.lock();
        hashing_ = false;
        changed_.notify_all();  // Drain may be waiting
    }
}

}  // namespace Assets::detail
