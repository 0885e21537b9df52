#pragma once
// Event<Args...>: a main-thread notification with handlers that subscribe and unsubscribe, also
// from inside a handler while the event is being raised: a handler removed during a raise is not
// called for the rest of it, and one added during a raise is first called by the next raise.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Engine {

using SubscriptionId = uint64_t;

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    SubscriptionId Subscribe(Handler handler) {
        auto entry = std::make_shared<Entry>(Entry{++lastId_, std::move(handler), true});
        entries_.push_back(entry);
        return entry->id;
    }
    // False when no handler has that id (already removed).
    bool Unsubscribe(SubscriptionId id) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if ((*it)->id == id) {
                (*it)->alive = false;
                entries_.erase(it);
                return true;
            }
        }
        return false;
    }
    void Raise(Args... args) const {
        auto snapshot = entries_;
        for (auto& entry : snapshot)
            if (entry->alive) entry->handler(args...);
    }
    size_t Count() const { return entries_.size(); }
    void Clear() {
        for (auto& entry : entries_) entry->alive = false;
        entries_.clear();
    }

private:
    struct Entry {
        SubscriptionId id;
        Handler handler;
        bool alive;
    };
    std::vector<std::shared_ptr<Entry>> entries_;
    SubscriptionId lastId_ = 0;
};

}  // namespace Engine
